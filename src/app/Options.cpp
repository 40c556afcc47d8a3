/*
 * Turns the command line into an Options value and holds the help text. Parse first passes the
 * arguments through Settings::ParseArgs, then walks what that returns, and last applies the rules
 * that involve several options at once. Problems do not stop it: each adds a message to `errors`,
 * which the caller has to check before using the other fields.
 */
#include "app/Options.h"

#include <cstdlib>

#include "platform/storage/Settings.h"

namespace lq {

const char* Options::Help() {
    // A raw string, so line breaks and column spacing reach the user exactly as typed here. The
    // list is kept by hand: an option added to Parse has to be added here too.
    return R"(Larken Quest — a portrait physics puzzle game.

Usage: larkenquest [options]

  --help                 show this help and exit
  --version              print the version and exit
  --verbose              print information lines too (default: warnings and errors only)
  --data-dir DIR         keep progress, settings, logs and caches in DIR (default: progress in
                         $XDG_DATA_HOME/larkenquest, settings.json in $XDG_CONFIG_HOME/larkenquest,
                         the log and crash reports in $XDG_STATE_HOME/larkenquest)
  --fresh                empty the data folder first (only together with --data-dir)
  --size WxH             window size in pixels (default: the last size, else fitted to the screen;
                         the game keeps 9:16 and letterboxes)
  --fullscreen           start full screen (F11 or Alt+Enter toggles; the mode is kept)
  --headless             no window, no sound card: software renderer at a fixed 1/60 s step
  --script FILE          with --headless: run a driver script and print the game's state as JSON lines
                         (commands: wait, frames, press, moveto, release, presshand, movetoobj, tap,
                         click, solve, ads, reward, adclose, key, wheel, focus, minimize, restore,
                         set, state, expect, shot, restart; '#' comments)
  --window               with --script: play the script in a real window at the same fixed step
  --autoplay             let the solver bot play levels along the real road of the game
  --levels A-B           autoplay range (default: 1 to the last shipped level)
  --record-hint N        play level N in hint-recording mode; the retraction path is saved into
                         the level template as its hint path
  --resources DIR        read the packaged resources from DIR (also LARKENQUEST_RESOURCES)
  --quit-after-frames N  in a window: quit after N frames (times a start to its first frames)
  --set KEY=VALUE        change a setting (repeatable), e.g. --set ads.fill=0.5
                         (ads.interstitial.latency, ads.video.length, ads.reward.fail, links.store,
                         remoteconfig.url, share.dir, url.open, pause.onfocusloss … ; also read from
                         settings.json in the settings folder, or DIR with --data-dir)

Keys: Esc or Back goes back (in a level to the list, on a popup home, on the list it asks to
quit); F11 or Alt+Enter toggles full screen; the mouse wheel scrolls the level list. The game
pauses while its window is in the background (setting pause.onfocusloss=false keeps it running).

Without a display, ./play.sh runs --autoplay.
)";
}

static bool ParseRange(const std::string& s, int& a, int& b) {
    size_t dash = s.find('-');
    char* end = nullptr;
    if (dash == std::string::npos) {
        // A single number is a range of one level: "5" gives 5 to 5. The end pointer must reach
        // the end of the text, so "5x" is refused.
        a = b = int(std::strtol(s.c_str(), &end, 10));
        return end && *end == 0 && a > 0;
    }
    // strtol's end pointer points into the text: keep both halves alive while it is read.
    std::string first = s.substr(0, dash), second = s.substr(dash + 1);
    // An empty half reads as 0 and is caught by the final test: "-5" fails on a > 0 and "3-" on b
    // >= a, as does "7-3". Both outputs may already have been changed when the result is false.
    a = int(std::strtol(first.c_str(), &end, 10));
    if (!end || *end) return false;
    b = int(std::strtol(second.c_str(), &end, 10));
    return end && *end == 0 && a > 0 && b >= a;
}

Options Options::Parse(int argc, char** argv) {
    // Collecting every message in one pass lets the user see all mistakes at once.
    Options o;
    // argv[0] is the program itself.
    std::vector<std::string> args = Settings::ParseArgs(argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv);
    auto need = [&](size_t& i, const std::string& name) -> std::string {
        // `i` is taken by reference so that the value is consumed here and the loop does not read
        // it as an option. At the end of the list the result is empty, and options that check
        // their value then add a second message of their own.
        if (i + 1 >= args.size()) {
            o.errors.push_back(name + " needs a value");
            return "";
        }
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--verbose" || a == "-v")
            o.verbose = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--fresh")
            o.fresh = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--window")
            o.window = true;
        else if (a == "--data-dir")
            o.dataDir = need(i, a);
        else if (a == "--script")
            o.script = need(i, a);
        else if (a == "--resources")
            o.resources = need(i, a);
        else if (a == "--levels") {
            // The value is copied because the message for a bad range quotes it.
            std::string v = need(i, a);
            if (!ParseRange(v, o.levelFrom, o.levelTo))
                o.errors.push_back("--levels expects A-B, got \"" + v + "\"");
        } else if (a == "--record-hint") {
            std::string v = need(i, a);
            o.recordHint = std::atoi(v.c_str());
            // atoi gives 0 for text without a leading number and for an empty value, so one test
            // covers both, along with zero and negative numbers.
            if (o.recordHint <= 0) o.errors.push_back("--record-hint expects a level number");
        } else if (a == "--quit-after-frames") {
            std::string v = need(i, a);
            o.quitAfterFrames = std::atoi(v.c_str());
            if (o.quitAfterFrames <= 0) o.errors.push_back("--quit-after-frames expects a frame count");
        } else if (a == "--size") {
            std::string v = need(i, a);
            // Both numbers must be read: "1080x1920" passes, while "1080" fills only the width and
            // fails. The minimum of 90x160 is the same one GameHost applies to a remembered window
            // size.
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 90 || o.height < 160)
                o.errors.push_back("--size expects WxH, got \"" + v + "\"");
            // Makes GameHost take this size instead of the remembered one, without fitting it to
            // the display.
            o.sizeGiven = true;
        } else {
            o.errors.push_back("unknown option \"" + a + "\" (see --help)");
        }
    }
    // These checks wait until the loop is done, so the order of the options does not matter.
    // GameHost empties the folder only when one was named, so --fresh alone would do nothing.
    if (o.fresh && o.dataDir.empty()) o.errors.push_back("--fresh needs --data-dir");
    if (o.window && (o.script.empty() || o.headless))
        o.errors.push_back("--window plays a --script in a real window (not with --headless)");
    // A script implies headless unless --window asks for a real one: "--script a.txt" sets it,
    // "--script a.txt --window" leaves it off.
    if (!o.script.empty() && !o.window) o.headless = true;
    return o;
}

} // namespace lq
