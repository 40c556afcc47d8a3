#include "app/Program.h"

#include <cstdio>
#include <iostream>

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/GameHost.h"
#include "app/HintRecorder.h"
#include "app/Options.h"
#include "game/GameController.h"
#include "platform/core/Log.h"

namespace lq {

int RunProgram(int argc, char** argv) {
    Options o = Options::Parse(argc, argv);
    if (o.help) {
        std::fputs(Options::Help(), stdout);
        return 0;
    }
    if (!o.errors.empty()) {
        for (auto& e : o.errors)
            std::fprintf(stderr, "larkenquest: %s\n", e.c_str());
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
        if (o.levelFrom > last) {
            std::fprintf(stderr, "larkenquest: level %d is not shipped (levels 1-%d are)\n", o.levelFrom,
                         last);
            return 2;
        }
        if (o.levelTo > last)
            std::fprintf(stderr, "larkenquest: levels after %d are not shipped; autoplay stops there\n",
                         last);
        int to = o.levelTo > 0 ? std::min(o.levelTo, last) : last;
        int from = std::min(o.levelFrom, to);
        host.PrepareProgress(from);
        if (!host.Start()) return 1;
        return RunAutoplay(host, from, to);
    }
    if (o.recordHint > 0) host.PrepareProgress(o.recordHint);
    if (!host.Start()) return 1;
    if (o.recordHint > 0) {
        // The first frame opens the level; a fresh instance is then armed before it starts.
        host.Frame(1.0f / 60.0f);
        std::string error;
        auto* gc = GameController::instance.get();
        if (gc) gc->LoadLevel(o.recordHint);
        if (!gc || !RecordHint(o.recordHint, error)) {
            std::fprintf(stderr, "larkenquest: cannot record a hint for level %d: %s\n", o.recordHint,
                         error.c_str());
            return 1;
        }
        int status = 0;
        host.afterFrame = [&] {
            auto st = PollRecordHint(error);
            if (st == HintRecorder::State::Saved) {
                std::printf("level %d: hint path saved\n", o.recordHint);
                return false;
            }
            if (st == HintRecorder::State::Failed) {
                std::fprintf(stderr, "larkenquest: hint recording failed: %s\n", error.c_str());
                status = 1;
                return false;
            }
            return true;
        };
        if (!o.script.empty()) {
            Driver driver(host, std::cout);
            driver.onFrame = host.afterFrame;
            int rc = driver.RunFile(o.script);
            return rc != 0 ? rc : status;
        }
        if (o.headless) {
            std::fprintf(stderr, "larkenquest: --record-hint headless needs --script FILE\n");
            return 2;
        }
        int rc = host.RunWindowLoop();
        return rc != 0 ? rc : status;
    }
    if (!o.script.empty()) {
        Driver driver(host, std::cout);
        return driver.RunFile(o.script);
    }
    if (o.headless) {
        std::fprintf(stderr, "larkenquest: --headless needs --script FILE or --autoplay\n");
        return 2;
    }
    if (o.quitAfterFrames > 0) {
        int frames = 0;
        host.afterFrame = [&] { return ++frames < o.quitAfterFrames; };
    }
    return host.RunWindowLoop();
}

} // namespace lq
