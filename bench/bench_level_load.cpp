// Level changes on the real game against the 16.67 ms frame budget, every frame drawn as in a
// window. "Prepared" is the change a win makes: the next level's art is rasterised into the raster
// cache on the worker while the popup shows, then the load under the fade; every frame of the
// change counts (the one that starts the preparation, the load's, the three after it). "Unprepared"
// loads a level straight away (a replay): load plus the frame that first draws it. "Picked from the
// list" prepares at the tap and loads after the half-second fade, ready or not.
// "First visit" starts from an empty raster cache (the first iteration rasterises every level's
// art), "revisit" runs the levels again. Each figure is given as wall time and as the main
// thread's CPU time (what the frame costs when no other program wants the cores). Also counted: SVG
// rasterisations left to the main thread.
// `--window` plays in a real 540×960 window (a DISPLAY, e.g. under xvfb-run) with the renderer the
// game picks there, so every frame's time includes presenting it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/storage/AppFolders.h"

using namespace lq;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;
bool g_window = false;

// A frame's wall time and the main thread's CPU time in it: on a machine shared with other work
// the wall time includes waiting for a core, the CPU time does not.
struct Cost {
    double wall = 0, cpu = 0;
    void Max(const Cost& o) {
        wall = std::max(wall, o.wall);
        cpu = std::max(cpu, o.cpu);
    }
};

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Cost Timed(const std::function<void()>& f) {
    const double c0 = ThreadCpuMs();
    auto t0 = std::chrono::steady_clock::now();
    f();
    Cost c;
    c.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    c.cpu = ThreadCpuMs() - c0;
    return c;
}

struct Game {
    std::unique_ptr<GameHost> host;
    Game() {
        Log::SetQuiet(true);
        Options o;
        o.headless = !g_window;
        if (g_window) {
            o.width = 540;
            o.height = 960;
            o.sizeGiven = true;
        }
        o.fresh = true;
        o.dataDir = "/tmp/lq-bench-level-load";
        host = std::make_unique<GameHost>(o);
        if (!host->Start()) std::fprintf(stderr, "bench_level_load: the game did not start\n");
        // A window draws every frame; so does this one, since the first draw is part of the cost.
        host->engine().drawEveryFrame = true;
        host->Frame(kStep);
    }
    // Worst frame of loading `level` straight away: the load and the frame that first draws it.
    Cost Load(int level) {
        Cost c = Timed([&] {
            GameController::instance->LoadLevel(level);
            host->Frame(kStep);
        });
        for (int i = 0; i < 3; ++i)
            host->Frame(kStep); // the previous level's unload lands
        return c;
    }
    // Worst frame of a change to `level` with its art prepared first. From the win popup the
    // worker's time behind the popup is not a frame of the game's; picked from the list, the load
    // comes after the screen's half-second fade, played at a window's pace, ready or not.
    Cost PreparedChange(int level, bool afterFade = false) {
        Cost worst = Timed([&] {
            GameController::instance->PrepareLevel(level);
            host->Frame(kStep);
        });
        if (!afterFade) Sprite::WaitForPreparedRasters();
        for (int i = 0; afterFade && i < kFadeFrames; ++i) {
            const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
            worst.Max(Timed([&] { host->Frame(kStep); }));
            std::this_thread::sleep_until(due);
        }
        worst.Max(Timed([&] {
            GameController::instance->LoadLevel(level);
            host->Frame(kStep);
        }));
        for (int i = 0; i < 3; ++i)
            worst.Max(Timed([&] { host->Frame(kStep); }));
        return worst;
    }
    static constexpr int kFadeFrames = 30;
};

Game& TheGame() {
    static Game g;
    return g;
}

void EmptyRasterCache() {
    std::error_code ec;
    std::filesystem::remove_all(AppFolders::JoinPath(AppFolders::CacheDir(), "sprites"), ec);
}

enum class Change { Prepared, Unprepared, PickedFromList };

void Sweep(benchmark::State& state, Change how) {
    Game& g = TheGame();
    if (!GameController::instance) {
        state.SkipWithError("no game controller");
        return;
    }
    const int last = LastShippedLevel();
    double worst = 0, sum = 0, worstCpu = 0, sumCpu = 0;
    int worstLevel = 0, worstCpuLevel = 0;
    uint64_t rasterised = 0;
    for (auto _ : state) {
        worst = sum = worstCpu = sumCpu = 0;
        const uint64_t before = Sprite::drawTimeRasterisations();
        for (int level = 1; level <= last; ++level) {
            Cost c = how == Change::Prepared     ? g.PreparedChange(level)
                     : how == Change::Unprepared ? g.Load(level)
                                                 : g.PreparedChange(level, true);
            sum += c.wall;
            sumCpu += c.cpu;
            if (c.wall > worst) worst = c.wall, worstLevel = level;
            if (c.cpu > worstCpu) worstCpu = c.cpu, worstCpuLevel = level;
        }
        rasterised = Sprite::drawTimeRasterisations() - before;
        state.SetIterationTime(sum / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["worst_level"] = worstLevel;
    state.counters["mean_ms"] = last ? sum / last : 0;
    state.counters["worst_ratio_to_16.67ms"] = worst / kBudgetMs;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["worst_cpu_level"] = worstCpuLevel;
    state.counters["mean_cpu_ms"] = last ? sumCpu / last : 0;
    state.counters["worst_cpu_ratio"] = worstCpu / kBudgetMs;
    state.counters["rasterised_while_drawing"] = double(rasterised);
}

void BM_PreparedFirstVisit(benchmark::State& state) {
    Sweep(state, Change::Prepared);
}
void BM_PreparedRevisit(benchmark::State& state) {
    Sweep(state, Change::Prepared);
}
void BM_UnpreparedFirstVisit(benchmark::State& state) {
    TheGame();
    EmptyRasterCache();
    Sweep(state, Change::Unprepared);
}
void BM_UnpreparedRevisit(benchmark::State& state) {
    Sweep(state, Change::Unprepared);
}
void BM_PickedFromListFirstVisit(benchmark::State& state) {
    TheGame();
    EmptyRasterCache();
    Sweep(state, Change::PickedFromList);
}

} // namespace

BENCHMARK(BM_PreparedFirstVisit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedRevisit)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpreparedFirstVisit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpreparedRevisit)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickedFromListFirstVisit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            g_window = true;
        else
            args.push_back(argv[i]);
    }
    if (g_window && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_level_load: --window needs a DISPLAY (run it under xvfb-run)\n");
        return 2;
    }
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
    std::printf("level changes %s\n", g_window ? "in a 540x960 window" : "headless, every frame drawn");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
