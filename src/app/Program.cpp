/*
 * Turns the command line into one run of the game and an exit status. Information requests and bad
 * options end the run first, then the resources are located and a GameHost is built from the
 * completed options. From there one path is taken, tested in this order: autoplay, hint recording,
 * a script through Driver, or the window loop. Progress for a chosen level is prepared before the
 * host starts. Status 2 marks a request that cannot be carried out as given, 1 a failure to start
 * or record.
 */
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
#include "platform/core/Resources.h"
#include "platform/render/Window.h"

namespace lq {

int RunProgram(int argc, char** argv) {
    Options o = Options::Parse(argc, argv);
    // Help and version are answered before the parse errors are looked at, so they still work
    // beside a mistyped option.
    if (o.help) {
        std::fputs(Options::Help(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("larkenquest %s\n", LQ_VERSION);
        return 0;
    }
    if (!o.errors.empty()) {
        for (auto& e : o.errors)
            std::fprintf(stderr, "larkenquest: %s\n", e.c_str());
        return 2;
    }
    // Set before the first test of headless, so an autoplay run that finds no resources reports on
    // stderr without opening an error window.
    if (o.autoplay) o.headless = true;
    if (o.verbose) Log::SetConsoleLevel(Log::Level::Info);

    Resources::Location where = Resources::Locate(o.resources, Resources::ProgramDir());
    if (where.root.empty()) {
        std::string tried;
        for (auto& t : where.tried)
            tried += "\n  " + t;
        std::string text = "The game's resources were not found. Looked in:" + tried +
                           "\nReinstall the game, or point --resources (or LARKENQUEST_RESOURCES) at its "
                           "resources folder.";
        std::fprintf(stderr, "larkenquest: %s\n", text.c_str());
        if (!o.headless) Window::ShowError("Larken Quest cannot start", text);
        return 1;
    }
    Resources::SetRoot(where.root);
    if (where.fontDir.empty())
        Log::Warning("no font found beside " + where.root +
                     " or in /usr/share/fonts/truetype/dejavu: texts stay empty (install fonts-dejavu-core)");
    else
        Resources::SetFontDir(where.fontDir);
    // The host is built from these options, so it gets the folder that was found, not the raw
    // override, which may be empty.
    o.resources = where.root;

    GameHost host(o);
    if (o.autoplay) {
        int last = LastShippedLevel();
        // Tested first because the range below needs at least one level: with last at 0, the
        // message would offer levels 1-0.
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
        // With 20 shipped levels, levelTo 0 gives 20, 30 gives 20 and 8 gives 8. A start past the
        // end is pulled back to it: from 12 to 8 plays level 8 alone.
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
        // The callback holds error and status by reference; both outlive the loops below, which
        // run inside this block. Returning false ends the run once the path is saved or has
        // failed.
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
            // The loop's own failure takes precedence; otherwise the recorder's status is
            // returned.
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
        // Counts before comparing: with 3, the first two frames return true and the third returns
        // false.
        host.afterFrame = [&] { return ++frames < o.quitAfterFrames; };
    }
    return host.RunWindowLoop();
}

} // namespace lq
