// Level-start hitch on the real game: loading a shipped level (template, capture copy, physics,
// first draw with its art rasterised) in the headless game, against the 16.67 ms frame budget.
// "Cold" is the first visit of a level in a run (its art not cached yet), "warm" a replay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/render/Window.h"

using namespace lq;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;

struct Game {
    std::unique_ptr<GameHost> host;
    Game() {
        Log::SetQuiet(true);
        Options o;
        o.headless = true;
        o.fresh = true;
        o.dataDir = "/tmp/lq-bench-level-load";
        host = std::make_unique<GameHost>(o);
        if (!host->Start()) std::fprintf(stderr, "bench_level_load: the game did not start\n");
        // A window draws every frame; so does this one, since the first draw is part of the cost.
        host->engine().drawEveryFrame = true;
        host->Frame(kStep);
    }
    // Wall time of the load and the frame that first draws the level.
    double Load(int level) {
        auto t0 = std::chrono::steady_clock::now();
        GameController::instance->LoadLevel(level);
        host->Frame(kStep);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i)
            host->Frame(kStep); // the previous level's unload lands
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
};

Game& TheGame() {
    static Game g;
    return g;
}

void Report(benchmark::State& state, double worst, double mean, int worstLevel) {
    state.counters["worst_ms"] = worst;
    state.counters["worst_level"] = worstLevel;
    state.counters["mean_ms"] = mean;
    state.counters["worst_ratio_to_16.67ms"] = worst / kBudgetMs;
}

void Sweep(benchmark::State& state) {
    Game& g = TheGame();
    if (!GameController::instance) {
        state.SkipWithError("no game controller");
        return;
    }
    const int last = LastShippedLevel();
    double worst = 0, sum = 0;
    int worstLevel = 0;
    for (auto _ : state) {
        worst = sum = 0;
        for (int level = 1; level <= last; ++level) {
            double ms = g.Load(level);
            sum += ms;
            if (ms > worst) worst = ms, worstLevel = level;
        }
        state.SetIterationTime(sum / 1000.0);
    }
    Report(state, worst, last ? sum / last : 0, worstLevel);
}

// First visits (the first iteration rasterises every level's art), then replays.
void BM_LevelStartCold(benchmark::State& state) {
    Sweep(state);
}
void BM_LevelStartWarm(benchmark::State& state) {
    Sweep(state);
}

} // namespace

BENCHMARK(BM_LevelStartCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelStartWarm)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
