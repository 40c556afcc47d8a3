#include "app/Program.h"

#include <cstdio>
#include <iostream>

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/GameHost.h"
#include "app/Options.h"
#include "platform/core/Log.h"

namespace lq {

int RunProgram(int argc, char** argv) {
    Options o = Options::Parse(argc, argv);
    if (o.help) {
        std::fputs(Options::Help(), stdout);
        return 0;
    }
    if (!o.errors.empty()) {
        for (auto& e : o.errors) std::fprintf(stderr, "larkenquest: %s\n", e.c_str());
        return 2;
    }
    if (o.autoplay) o.headless = true;
    if (o.headless) Log::SetQuiet(true); // stdout carries the driver's JSON lines

    GameHost host(o);
    if (o.autoplay) {
        int last = LastShippedLevel();
        if (last == 0) {
            std::fprintf(stderr, "larkenquest: no level templates found\n");
            return 1;
        }
        int to = o.levelTo > 0 ? std::min(o.levelTo, last) : last;
        int from = std::min(o.levelFrom, to);
        host.PrepareProgress(from);
        if (!host.Start()) return 1;
        return RunAutoplay(host, from, to);
    }
    if (!host.Start()) return 1;
    if (!o.script.empty()) {
        Driver driver(host, std::cout);
        return driver.RunFile(o.script);
    }
    if (o.headless) {
        std::fprintf(stderr, "larkenquest: --headless needs --script FILE or --autoplay\n");
        return 2;
    }
    return host.RunWindowLoop();
}

} // namespace lq
