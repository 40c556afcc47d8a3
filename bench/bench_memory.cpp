// Memory of the headless game: the resident size with level 1 loaded, against the 60 MB budget and
// the process before the game started; then the resident size over level changes at 540×960 with
// every frame drawn (as in a window), which must stay flat within 2 MB once the first round of
// levels has been seen, with what each round leaves in the heap and the asset cache. argv[1] sets the
// number of level changes (default 1000).
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace lq;

namespace {
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
} // namespace

int main(int argc, char** argv) {
    int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetQuiet(true);
    double empty = ResidentMb();
    Options o;
    o.headless = o.fresh = true;
    o.dataDir = "/tmp/lq-bench-memory";
    GameHost host(o);
    if (!host.Start() || !GameController::instance) return 1;
    for (int i = 0; i < 30; ++i)
        host.Frame(1.0f / 60);
    double level1 = ResidentMb();
    std::printf(
        "level 1 loaded: %.1f MB resident (budget 60 MB: ratio %.2f); before the game started %.1f MB\n",
        level1, level1 / 60.0, empty);

    host.engine().drawEveryFrame = true; // as in a window: every level's art is rasterised
    const int last = LastShippedLevel();
    // The same level (the last) closes every round, so round ends compare like with like; the
    // first two rounds fill the caches.
    std::vector<double> roundEnds;
    double peak = 0;
    for (int i = 0; i < changes; ++i) {
        GameController::instance->LoadLevel(1 + i % last);
        for (int f = 0; f < 4; ++f)
            host.Frame(1.0f / 60);
        double now = ResidentMb();
        if (i + 1 > 2 * last) peak = std::max(peak, now);
        if ((i + 1) % last == 0 && i + 1 >= 2 * last) roundEnds.push_back(now);
        if ((i + 1) % last == 0) {
            // What the round leaves behind: growth in the heap or in cached assets points at a
            // leak, growth in the resident size alone at the allocator.
            const struct mallinfo2 heap = mallinfo2();
            std::printf("round %d: %.2f MB resident, heap %.2f MB in use + %.2f MB in large blocks, "
                        "%zu assets cached\n",
                        (i + 1) / last, now, heap.uordblks / 1048576.0, heap.hblkhd / 1048576.0,
                        Resources::CachedAssetCount());
        }
    }
    double end = ResidentMb();
    if (roundEnds.size() < 2) {
        std::printf("%d level changes: %.1f MB resident at the end (too few changes to judge flatness)\n",
                    changes, end);
        return 0;
    }
    auto [lo, hi] = std::minmax_element(roundEnds.begin(), roundEnds.end());
    const double growth = roundEnds.back() - roundEnds.front();
    std::printf("%d level changes at 540x960: after level %d of each round from the second on (%zu rounds) "
                "%.1f..%.1f MB, first %.1f, last %.1f: growth %.2f MB, spread %.2f MB (budget 2 MB: ratio "
                "%.2f); peak %.1f MB, %.1f MB at the end\n",
                changes, last, roundEnds.size(), *lo, *hi, roundEnds.front(), roundEnds.back(), growth,
                *hi - *lo, std::max(growth, *hi - *lo) / 2.0, peak, end);
    return 0;
}
