// One frame's logic (everything but drawing) as the work in it grows: against the arm's bends (0 to
// 100 rope segments) and against the number of moving bodies, each against an empty scene measured
// in the same run; and in the real headless game for every shipped level, whose heaviest logic
// frame must stay within 0.5 % of the 16.67 ms frame (about 83 µs).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "game/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rope/Rope.h"

using namespace lq;

namespace {

constexpr double kFrameUs = 1e6 / 60.0;
constexpr double kLevelBudgetUs = kFrameUs * 0.005;
constexpr float kStep = 1.0f / 60.0f;
double g_emptyUs = 0;

template <class F> double MicrosPerFrame(int frames, F&& frame) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        frame(i);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / frames;
}

void Report(benchmark::State& state, double us) {
    state.counters["us_per_frame"] = us;
    state.counters["ratio_to_16.67ms"] = us / kFrameUs;
    if (g_emptyUs > 0) state.counters["ratio_to_empty"] = us / g_emptyUs;
}

void BM_EmptySceneLogic(benchmark::State& state) {
    Scene scene;
    scene.GetOrAddSystem<PhysicsWorld>();
    for (auto _ : state)
        scene.Step(kStep, false);
    g_emptyUs = MicrosPerFrame(600, [&](int) { scene.Step(kStep, false); });
    Report(state, g_emptyUs);
}
BENCHMARK(BM_EmptySceneLogic)->Unit(benchmark::kMicrosecond);

// The arm wound round a post into N segments; the wrist jitters so the rope re-checks every frame.
void BM_ArmLogic(benchmark::State& state) {
    Scene scene;
    scene.GetOrAddSystem<PhysicsWorld>();
    auto* shoulder = new GameObject("shoulder");
    shoulder->transform()->SetPosition({0, -7, 0});
    auto* wrist = new GameObject("wrist");
    wrist->transform()->SetPosition({0, -4, 0});
    auto* post = new GameObject("post");
    post->layer = 8;
    post->AddComponent<CircleCollider>()->radius = 1.0f;
    auto* rope = (new GameObject("arm"))->AddComponent<Rope>();
    rope->layers = LayerMask::Of({8});
    rope->maxSegments = 1000;
    rope->SetFrontEnd(shoulder);
    rope->SetBackEnd(wrist);
    scene.Step(kStep, false);
    const int want = int(state.range(0));
    float a = -Mathf::PI * 0.5f;
    for (int guard = 0; rope->segmentCount() < want && guard < 20000; ++guard) {
        a += 0.03f;
        wrist->transform()->SetPosition({3 * std::cos(a), 3 * std::sin(a), 0});
        scene.Step(kStep, false);
    }
    auto frame = [&](int i) {
        Vector3 p = wrist->transform()->position();
        p.x += (i & 1) ? 0.002f : -0.002f;
        wrist->transform()->SetPosition(p);
        scene.Step(kStep, false);
    };
    int i = 0;
    for (auto _ : state)
        frame(i++);
    state.counters["segments"] = rope->segmentCount();
    Report(state, MicrosPerFrame(300, frame));
}
BENCHMARK(BM_ArmLogic)->Arg(1)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// N boxes falling and tumbling onto a floor.
void BM_BodiesLogic(benchmark::State& state) {
    Scene scene;
    scene.GetOrAddSystem<PhysicsWorld>();
    auto* floor = new GameObject("floor");
    floor->transform()->SetPosition({0, -8, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 1};
    const int n = int(state.range(0));
    for (int k = 0; k < n; ++k) {
        auto* go = new GameObject("box");
        go->transform()->SetPosition({-4.0f + float(k % 9), -6.0f + float(k / 9) * 1.1f, 0});
        go->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 1};
        go->AddComponent<Rigidbody>();
    }
    scene.Frames(30);
    for (auto _ : state)
        scene.Step(kStep, false);
    state.counters["bodies"] = n;
    Report(state, MicrosPerFrame(300, [&](int) { scene.Step(kStep, false); }));
}
BENCHMARK(BM_BodiesLogic)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// Every shipped level in the real game, frames that do not draw, the hand at rest.
void BM_ShippedLevelsLogic(benchmark::State& state) {
    Log::SetQuiet(true);
    Options o;
    o.headless = o.fresh = true;
    o.dataDir = "/tmp/lq-bench-logic";
    GameHost host(o);
    if (!host.Start() || !GameController::instance) {
        state.SkipWithError("the game did not start");
        return;
    }
    host.Frame(kStep);
    double worst = 0, sum = 0;
    int worstLevel = 0, last = LastShippedLevel();
    for (auto _ : state) {
        worst = sum = 0;
        for (int level = 1; level <= last; ++level) {
            GameController::instance->LoadLevel(level);
            for (int i = 0; i < 90; ++i)
                host.Frame(kStep); // past the fade and the level's first moves
            double us = MicrosPerFrame(120, [&](int) { host.Frame(kStep); });
            sum += us;
            if (us > worst) worst = us, worstLevel = level;
        }
    }
    state.counters["worst_us"] = worst;
    state.counters["worst_level"] = worstLevel;
    state.counters["mean_us"] = last ? sum / last : 0;
    state.counters["worst_ratio_to_83us"] = worst / kLevelBudgetUs;
    if (g_emptyUs > 0) state.counters["worst_ratio_to_empty"] = worst / g_emptyUs;
}
BENCHMARK(BM_ShippedLevelsLogic)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
