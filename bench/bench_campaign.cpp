// The whole campaign at simulation speed: the solver bot plays levels 1 to the last (or the range
// in argv[1], "A-B") along the real road of the game in the headless program, as `--autoplay`
// does. Prints game seconds per wall second against the 200× budget, the time of one frame, and
// the peak RSS of the run.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace lq;

int main(int argc, char** argv) {
    int from = 1, to = 0;
    if (argc > 1 && std::sscanf(argv[1], "%d-%d", &from, &to) != 2) {
        std::fprintf(stderr, "usage: bench_campaign [A-B]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetQuiet(true);
    Options o;
    o.headless = o.autoplay = o.fresh = true;
    o.dataDir = "/tmp/lq-bench-campaign";
    GameHost host(o);
    if (to <= 0) to = LastShippedLevel();
    host.PrepareProgress(from);
    if (!host.Start()) return 1;
    auto t0 = std::chrono::steady_clock::now();
    int rc = RunAutoplay(host, from, to);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double game = Time::timeAsDouble();
    long long frames = (long long)Time::frameCount();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("campaign %d-%d: %.0f game s in %.2f wall s = %.0f× real time (budget ≥ 200×: ratio %.2f); "
                "%lld frames, %.3f ms a frame; peak RSS %.1f MB\n",
                from, to, game, wall, game / wall, game / wall / 200.0, frames,
                1000.0 * wall / double(frames ? frames : 1), ru.ru_maxrss / 1024.0);
    return rc;
}
