// Cost of the arm in one frame: the rope's update plus one linecast per segment (what the arm
// watcher does every frame), for an arm wound into 100 segments round a post and for a straight
// one-segment arm measured in the same run, against the 16.67 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/rope/Rope.h"

using namespace lq;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kWall = 8, kHazard = 9;
double g_straightMs = 0;

struct Arm {
    Scene scene;
    GameObject* wrist;
    Rope* rope;

    Arm() {
        auto* shoulder = new GameObject("shoulder");
        shoulder->transform()->SetPosition({0, -7, 0});
        wrist = new GameObject("wrist");
        wrist->transform()->SetPosition({0, -4, 0});
        auto* post = new GameObject("post");
        post->layer = kWall;
        post->AddComponent<CircleCollider>()->radius = 1.0f;
        // A level's worth of hazards for the linecasts to sort through.
        for (int i = 0; i < 12; ++i) {
            auto* h = new GameObject("hazard");
            h->layer = kHazard;
            h->transform()->SetPosition({-4.0f + float(i % 4) * 2.7f, 3.0f + float(i / 4) * 1.5f, 0});
            h->AddComponent<BoxCollider>()->size = {0.6f, 0.3f, 1};
        }
        rope = (new GameObject("arm"))->AddComponent<Rope>();
        rope->layers = LayerMask::Of({kWall});
        rope->maxSegments = 1000;
        rope->SetFrontEnd(shoulder);
        rope->SetBackEnd(wrist);
        scene.Step(1.0f / 60);
    }
    /// Circles the wrist round the post until the arm has `segments` segments.
    void Wind(int segments) {
        float a = -Mathf::PI * 0.5f;
        for (int guard = 0; rope->segmentCount() < segments && guard < 20000; ++guard) {
            a += 0.03f;
            wrist->transform()->SetPosition({3 * std::cos(a), 3 * std::sin(a), 0});
            rope->UpdateRope();
        }
    }
    /// One frame of the arm: the rope follows a slightly moved wrist, then every segment is tested.
    int Frame(int i) {
        Vector3 p = wrist->transform()->position();
        p.x += (i & 1) ? 0.002f : -0.002f;
        wrist->transform()->SetPosition(p);
        rope->UpdateRope();
        int hits = 0;
        for (RopeSegment* s : rope->segments()) {
            RaycastHit hit;
            hits +=
                Physics::Linecast(s->front().position(), s->back().position(), LayerMask::Of({kHazard}), hit);
        }
        return hits;
    }
};

double TimeFrames(Arm& arm) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i)
        benchmark::DoNotOptimize(arm.Frame(i));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 200;
}

void Report(benchmark::State& state, Arm& arm, double ms) {
    state.counters["segments"] = arm.rope->segmentCount();
    state.counters["ms_per_frame"] = ms;
    state.counters["ratio_to_16.67ms"] = ms / kBudgetMs;
    if (g_straightMs > 0) state.counters["ratio_to_straight_arm"] = ms / g_straightMs;
}

void BM_StraightArmFrame(benchmark::State& state) {
    Arm arm;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(arm.Frame(i++));
    g_straightMs = TimeFrames(arm);
    Report(state, arm, g_straightMs);
}
BENCHMARK(BM_StraightArmFrame)->Unit(benchmark::kMicrosecond);

void BM_HundredSegmentArmFrame(benchmark::State& state) {
    Arm arm;
    arm.Wind(100);
    if (arm.rope->segmentCount() < 100) {
        state.SkipWithError("could not wind the arm to 100 segments");
        return;
    }
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(arm.Frame(i++));
    Report(state, arm, TimeFrames(arm));
}
BENCHMARK(BM_HundredSegmentArmFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
