// Software renderer cost of a busy level-sized frame: 300 sprites at 540 × 960, against the
// 16.67 ms frame budget and against an empty scene measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"

using namespace lq;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
// 300 sprites in a quarter of a frame leave a machine without a GPU room for the rest.
constexpr double kSpritesBudgetMs = 4.0;
double g_emptyMs = 0;
double g_sdlTurnedMs = 0;

struct Bench {
    Scene scene;
    std::unique_ptr<Window> window = Window::CreateHeadless(540, 960);
    RenderSystem* system = scene.GetOrAddSystem<RenderSystem>();

    Bench() {
        auto* cam = (new GameObject("Main Camera"))->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -10});
    }
    void Populate(int count, bool turned) {
        const char* art[] = {"sprites/common/coin.svg", "sprites/common/diamond.svg",
                             "sprites/common/key.svg",  "sprites/common/box_blue.svg",
                             "sprites/common/star.svg", "sprites/hero/body.svg",
                             "sprites/traps/saw.svg",   "sprites/common/cake.svg"};
        std::vector<std::shared_ptr<Sprite>> sprites;
        for (auto* a : art)
            if (auto s = Resources::Load<Sprite>(a)) sprites.push_back(s);
        if (sprites.empty()) return;
        if (auto bg = Resources::Load<Sprite>("sprites/house/bg.svg")) {
            auto* sr = (new GameObject("bg"))->AddComponent<SpriteRenderer>();
            sr->sprite = bg;
            sr->sortingLayerName = "Background";
        }
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-4.5f, 4.5f), y(-8, 8), rot(0, 360), sc(0.6f, 1.4f),
            a(0.5f, 1);
        for (int i = 0; i < count; ++i) {
            auto* go = new GameObject("s" + std::to_string(i));
            go->transform()->SetPosition({x(rng), y(rng), 0});
            float angle = rot(rng), s = sc(rng);
            if (turned) {
                go->transform()->SetEulerAngles({0, 0, angle});
                go->transform()->SetLocalScale({i % 5 == 0 ? -s : s, s, 1});
            }
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = sprites[size_t(i) % sprites.size()];
            sr->color.a = i % 3 == 0 ? a(rng) : 1.0f;
            sr->sortingOrder = i % 7;
            sr->sortingLayerName = "Props";
        }
        // The arm strip across the level.
        auto* arm = (new GameObject("arm"))->AddComponent<MeshRenderer>();
        arm->sortingLayerName = "Arm";
        arm->material()->mainTexture = Resources::Load<Texture>("sprites/hero/arm_normal.svg");
        arm->source = [](std::vector<Vector2>& p, float& w) {
            p = {{-3, -7}, {-3, 0}, {1, 3}, {3.5f, 3}, {3.5f, 7}};
            w = 0.45f;
        };
    }
};

// Milliseconds a frame: the median of several short runs, so a moment when the machine is busy
// with something else does not decide the figure.
double MedianFrameMs(Scene& scene) {
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 15; ++i)
            scene.Step(1.0f / 60);
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 15);
    }
    std::nth_element(runs.begin(), runs.begin() + 3, runs.end());
    return runs[3];
}

void Report(benchmark::State& state, double ms) {
    state.counters["ms_per_frame"] = ms;
    state.counters["ratio_to_16.67ms"] = ms / kBudgetMs;
    if (g_emptyMs > 0) state.counters["ratio_to_empty"] = ms / g_emptyMs;
}

void BM_EmptyFrame(benchmark::State& state) {
    Bench b;
    b.system->present = false;
    for (auto _ : state)
        b.scene.Step(1.0f / 60);
    // Our own figure for the ratios, measured the same way for both scenes.
    const double ms = MedianFrameMs(b.scene);
    g_emptyMs = ms;
    Report(state, ms);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

double RunSprites(benchmark::State& state, bool turned) {
    Bench b;
    b.system->present = false;
    b.Populate(300, turned);
    b.scene.Frames(5); // rasterise every SVG size before timing
    for (auto _ : state)
        b.scene.Step(1.0f / 60);
    const double ms = MedianFrameMs(b.scene);
    state.counters["ratio_to_4ms_budget"] = ms / kSpritesBudgetMs;
    state.counters["draw_calls"] = b.system->lastDrawCalls;
    state.counters["triangles"] = b.system->lastTriangles;
    Report(state, ms);
    if (turned && std::getenv("LQ_BENCH_SHOT")) b.window->SavePng(std::getenv("LQ_BENCH_SHOT"));
    return ms;
}

// The same turned sprites through SDL's own rotation (a new surface per sprite): the baseline
// for the blitter the software renderer uses instead.
void BM_ThreeHundredSpritesSdlRotation(benchmark::State& state) {
    render_internal::UseSdlRotation(true);
    g_sdlTurnedMs = RunSprites(state, true);
    render_internal::UseSdlRotation(false);
}
BENCHMARK(BM_ThreeHundredSpritesSdlRotation)->Unit(benchmark::kMillisecond);

// Every sprite turned, scaled and some mirrored: the software renderer's slowest case.
void BM_ThreeHundredSprites(benchmark::State& state) {
    double ms = RunSprites(state, true);
    if (g_sdlTurnedMs > 0) state.counters["ratio_to_sdl_rotation"] = ms / g_sdlTurnedMs;
}
BENCHMARK(BM_ThreeHundredSprites)->Unit(benchmark::kMillisecond);

// Upright sprites, as most of a level's pictures are.
void BM_ThreeHundredUprightSprites(benchmark::State& state) {
    RunSprites(state, false);
}
BENCHMARK(BM_ThreeHundredUprightSprites)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
