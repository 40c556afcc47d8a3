// The browser program: the page passes its address's options as arguments (--data-dir for
// ?data=NAME, --autoplay --levels A-B for ?autoplay=A-B); the game then runs in the page's frame
// loop, or the solver bot plays the levels and its lines go to the page's log.
#include <cstdio>

#include "app/Autoplay.h"
#include "app/GameHost.h"
#include "app/Options.h"
#include "platform/core/Log.h"
#include "platform/core/WebLoop.h"
#include "platform/render/Window.h"

int main(int argc, char** argv) {
    using namespace lq;
    Options o = Options::Parse(argc, argv);
    for (auto& e : o.errors)
        std::fprintf(stderr, "larkenquest: %s\n", e.c_str());
    if (!o.errors.empty()) return 2;
    if (o.autoplay) {
        o.headless = true;
        Log::SetQuiet(true);
        GameHost host(o);
        int last = LastShippedLevel();
        int to = o.levelTo > 0 ? std::min(o.levelTo, last) : last;
        int from = std::min(o.levelFrom, to);
        host.PrepareProgress(from);
        if (!host.Start()) return 1;
        int rc = RunAutoplay(host, from, to);
        std::fflush(stdout);
        return rc;
    }
    // The host lives as long as the page.
    auto* host = new GameHost(o);
    if (!host->Start()) {
        WebLog("larkenquest: the game could not start (see the console)");
        return 1;
    }
    RunWebLoop([host](float dt) {
        host->window()->PumpEvents();
        host->Frame(dt);
    });
    return 0;
}
