/*
 * Runs a text script against the game, one command a line, by stepping the host's frames and
 * holding a simulated pointer. RunFile and RunText feed lines to RunLine, which checks the
 * arguments, acts through StepFrames and the pointer methods, and reports failure through an error
 * text. The pointer fields are only stored here; the host picks them up through the feedInput
 * callback during a frame, so a change has no effect on the game until a frame is stepped. State
 * gathers the values that `state` prints and `expect` compares.
 */
#include "app/Driver.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/DriverHooks.h"
#include "app/GameHost.h"
#include "app/SolverBot.h"
#include "diagnostics/FPSComponent.h"
#include "diagnostics/StorageNotice.h"
#include "game/GameController.h"
#include "game/GamePlay.h"
#include "game/UIController.h"
#include "gamecore/SectionSettings.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputSource.h"
#include "platform/render/Window.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/Services.h"
#include "platform/services/ShareSheet.h"
#include "platform/storage/Settings.h"
#include "screens/QuitConfirm.h"
#include "screens/Toast.h"

namespace lq {

namespace {
// Seconds are turned into frames by dividing by this step and rounding, so script timing does not
// depend on the speed of the machine.
constexpr float kStep = 1.0f / 60.0f;

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The whole word must be a finite number: "1.5" passes, while "1.5x", "inf" and "nan" are refused.
// The output is written even when the result is false.
bool ParseFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return end && *end == 0 && std::isfinite(v);
}

// Gives the text that `expect` compares. Strings come back without the quotes dump() would add,
// and floats go through a stream with its default six significant digits, so 12.3456789 becomes
// 12.3457.
std::string ValueText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "null";
    if (v.is_number_float()) {
        std::ostringstream s;
        s << v.get<double>();
        return s.str();
    }
    return v.dump();
}
// "WxH" of the last shared picture (read from its PNG header), or empty.
std::string SharedPictureSize() {
    ShareSheet* share = Services::Current().share;
    auto last = share ? share->LastShare() : std::nullopt;
    if (!last) return "";
    std::ifstream in(last->savedPath, std::ios::binary);
    // These 24 bytes cover the PNG signature, then the length and type of the first chunk, then
    // the width at offset 16 and the height at offset 20. Both are big-endian: the bytes 00 00 04
    // 38 give 1080.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return "";
    auto be32 = [&](int o) {
        return (uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | h[o + 3];
    };
    return std::to_string(be32(16)) + "x" + std::to_string(be32(20));
}
} // namespace

Driver::Driver(GameHost& host, std::ostream& out) : host_(host), out_(out) {
    // The held pointer reaches the game in the input step of every frame.
    host_.engine().feedInput = [this] { DriverHooks::FeedPointer(host_, down_, px_, py_); };
}

// The callback captured `this`, so it has to be removed before the driver goes away; otherwise the
// host's next frame would call into a destroyed object.
Driver::~Driver() {
    host_.engine().feedInput = nullptr;
}

int Driver::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the script\n", path.c_str());
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str(), path);
}

// Stops at the first line that fails. The failure count is raised only by an `expect` whose
// comparison did not hold, which is how status 1 is told apart from status 2.
int Driver::RunText(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // script as seen in an editor.
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        // RunLine reads the first word without checking that there is one, so empty lines must be
        // dropped here.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error;
        bool ok = RunLine(line, error);
        if (!ok) {
            std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), number, error.c_str());
            return failures_ > 0 ? 1 : 2;
        }
    }
    return 0;
}

// Remembers when the level became blocked. The time is taken on the first frame that shows the
// block and kept while it lasts; an unblocked level, or no level at all, resets it to -1.
void Driver::TrackBlocked() {
    auto* gc = GameController::instance.get();
    LevelContent* lc = gc ? gc->currentLevel.get() : nullptr;
    if (lc && lc->BlockLv) {
        if (blockedAt_ < 0) blockedAt_ = Time::timeAsDouble();
    } else {
        blockedAt_ = -1;
    }
}

void Driver::StepFrames(int n) {
    for (int i = 0; i < n; ++i) {
        host_.Frame(kStep);
        TrackBlocked();
        // The callback runs after the frame and the block tracking, so it sees the finished state.
        // It is cleared only once its call has returned, so it is not destroyed while running.
        if (onFrame && !onFrame()) onFrame = nullptr;
    }
}

// Position and button are set before the frame is stepped, so the game receives the press at its
// new place within that same frame.
void Driver::PointerDown(float px, float py) {
    px_ = px;
    py_ = py;
    down_ = true;
    StepFrames(1);
}

// Only stores the position; the caller must step a frame for the game to see it.
void Driver::PointerMove(float px, float py) {
    px_ = px;
    py_ = py;
}

void Driver::PointerUp() {
    down_ = false;
    StepFrames(1);
}

void Driver::MovePointer(float px, float py, float seconds) {
    // At least one frame is run, so a zero or negative time jumps straight to the target. Moving x
    // from 100 to 160 in 0.05 s takes 3 frames and visits 120, 140 and 160.
    int frames = std::max(1, int(std::lround(seconds / kStep)));
    float x0 = px_, y0 = py_;
    for (int i = 1; i <= frames; ++i) {
        float t = float(i) / float(frames);
        PointerMove(x0 + (px - x0) * t, y0 + (py - y0) * t);
        StepFrames(1);
    }
}

// Press and release fall in two separate frames, so the game can see the button go down before it
// goes up.
void Driver::TapAt(float px, float py) {
    PointerDown(px, py);
    PointerUp();
}

// Goes through the pointer rather than calling the button's click, so the tap takes the same input
// path as a player's.
bool Driver::TapMethod(const std::string& method, int n, std::string& error) {
    Vector2 p;
    if (!DriverHooks::FindButton(method, n, p, error)) return false;
    TapAt(p.x, p.y);
    return true;
}

// Unlike TapMethod, this does not check whether something covers the object; the tap lands at its
// centre and goes to whatever is there.
bool Driver::ClickPath(const std::string& path, std::string& error) {
    Vector2 p;
    if (!DriverHooks::FindUiObject(path, p, error)) return false;
    TapAt(p.x, p.y);
    return true;
}

// Every key is written on each call, with 0, false, null or an empty text when the object behind
// it is absent. An `expect` on such a key therefore fails on its value and not as an unknown key.
nlohmann::json Driver::State() const {
    nlohmann::json s;
    // Rounded to milliseconds to keep the output short: 1.23456 becomes 1.235.
    s["t"] = std::round(Time::timeAsDouble() * 1000.0) / 1000.0;
    s["frame"] = Time::frameCount();
    auto* gc = GameController::instance.get();
    auto* ui = UIController::instance.get();
    s["screen"] = DriverHooks::ScreenName();
    s["uiState"] = ui && ui->currentState == UIController::State::Play ? "Play" : "None";
    s["currentLevelID"] = gc ? gc->currentLevelID : 0;
    s["LastLevel"] = SectionSettings::LastLevel();
    s["CurrentLevel"] = SectionSettings::CurrentLevel();
    s["sound"] = DriverHooks::SoundOn();
    LevelContent* lc = gc ? gc->currentLevel.get() : nullptr;
    s["hintShown"] = DriverHooks::HintShown();
    s["blocked"] = lc ? lc->BlockLv : false;
    // Null stands for "not blocked", so `expect blockedAt=null` works, while a < or > test on it
    // is refused as not a number.
    s["blockedAt"] =
        blockedAt_ >= 0 ? nlohmann::json(std::round(blockedAt_ * 1000.0) / 1000.0) : nlohmann::json(nullptr);
    LocalAdNetwork* ads = Services::Current().localAds;
    s["interstitialsShown"] = ads ? ads->InterstitialsShown() : 0;
    s["rewardedShown"] = ads ? ads->RewardedShown() : 0;
    s["rewardsGranted"] = ads ? ads->RewardsGranted() : 0;
    s["adOverlay"] = DriverHooks::AdOverlayName();
    s["ratePopup"] = DriverHooks::RatePopupShown();
    s["fadeActive"] = DriverHooks::FadeActive();
    s["music"] = DriverHooks::MusicName();
    s["level"] = DriverHooks::LoadedLevelName();
    s["shared"] = SharedPictureSize();
    s["shares"] = Services::Current().share ? Services::Current().share->ShareCount() : 0;
    s["toast"] = Toast::instance ? Toast::instance->Shown() : std::string();
    s["storageNotice"] = StorageNotice::Shown();
    auto* fps = Scene::Current() ? Scene::Current()->FindObjectOfType<FPSComponent>() : nullptr;
    s["fps"] = fps ? fps->FramesPerSec() : 0;
    s["paused"] = host_.paused();
    s["muted"] = AudioSystem::paused();
    s["fullscreen"] = host_.window() && host_.window()->fullscreen();
    s["adsPaused"] = ads && ads->AppPaused();
    // This is the driver's own held flag, not a value read back from the game's input.
    s["pointerDown"] = down_;
    DragHand* hand = DriverHooks::CurrentHand();
    s["dragging"] = hand && hand->Block;
    s["quitConfirm"] = QuitConfirm::Showing() != nullptr;
    s["quitRequested"] = host_.window() && host_.window()->quitRequested();
    s["listScroll"] = DriverHooks::ListScroll();
    return s;
}

// Returns false with `error` filled in for a bad command, a failed action or a failed `expect`.
// Arguments are checked before anything is done, so a usage error leaves the game as it was.
bool Driver::RunLine(const std::string& line, std::string& error) {
    auto w = Split(line);
    const std::string& cmd = w[0];
    auto argc = w.size() - 1;
    auto bad = [&](const std::string& usage) {
        error = "usage: " + usage;
        return false;
    };
    int W = DriverHooks::ScreenWidth(), H = DriverHooks::ScreenHeight();
    // Script positions are fractions from the top-left corner, while the game counts pixels from
    // the bottom-left, so y is flipped. On a 1080 by 1920 screen, 0.5 0.25 becomes (540, 1440).
    auto toScreen = [&](float fx, float fy, float& px, float& py) {
        px = fx * float(W);
        py = (1.0f - fy) * float(H);
    };
    if (cmd == "wait") {
        float s;
        if (argc != 1 || !ParseFloat(w[1], s) || s < 0) return bad("wait SECONDS");
        // Rounded to the nearest frame: 0.5 s is 30 frames, 0.01 s is 1, and 0.005 s is none.
        StepFrames(int(std::lround(s / kStep)));
        return true;
    }
    if (cmd == "frames") {
        float n;
        if (argc != 1 || !ParseFloat(w[1], n) || n < 0) return bad("frames N");
        // A fraction is cut off, so 2.9 runs 2 frames.
        StepFrames(int(n));
        return true;
    }
    if (cmd == "press") {
        float fx, fy, px, py;
        if (argc != 2 || !ParseFloat(w[1], fx) || !ParseFloat(w[2], fy))
            return bad("press X Y (fractions, origin top-left)");
        toScreen(fx, fy, px, py);
        PointerDown(px, py);
        return true;
    }
    if (cmd == "moveto") {
        float fx, fy, s, px, py;
        if (argc != 3 || !ParseFloat(w[1], fx) || !ParseFloat(w[2], fy) || !ParseFloat(w[3], s))
            return bad("moveto X Y SECONDS");
        toScreen(fx, fy, px, py);
        MovePointer(px, py, s);
        return true;
    }
    if (cmd == "release") {
        if (argc != 0) return bad("release");
        PointerUp();
        return true;
    }
    if (cmd == "presshand") {
        Vector2 p;
        if (!DriverHooks::HandScreenPosition(p, error)) return false;
        PointerDown(p.x, p.y);
        return true;
    }
    if (cmd == "movetoobj") {
        float s;
        if (argc != 2 || !ParseFloat(w[2], s)) return bad("movetoobj NAME SECONDS");
        if (!down_) {
            error = "movetoobj needs a held pointer (presshand or press first)";
            return false;
        }
        Vector2 hand, obj;
        if (!DriverHooks::HandScreenPosition(hand, error)) return false;
        if (!DriverHooks::ObjectScreenPosition(w[1], obj, error)) return false;
        // Moves the pointer by the distance from hand to object rather than onto the object, which
        // keeps the offset at which the hand was grabbed. With the pointer at (500, 300), the hand
        // at (480, 340) and the object at (700, 640), the pointer goes to (720, 600).
        MovePointer(px_ + (obj.x - hand.x), py_ + (obj.y - hand.y), s);
        return true;
    }
    if (cmd == "tap") {
        if (argc < 1 || argc > 2) return bad("tap METHOD [N]");
        // The number only matters for level buttons, where it picks the level; for other methods
        // it does not narrow the search.
        int n = argc == 2 ? std::atoi(w[2].c_str()) : 0;
        return TapMethod(w[1], n, error);
    }
    if (cmd == "click") {
        if (argc != 1) return bad("click PATH");
        return ClickPath(w[1], error);
    }
    if (cmd == "solve") {
        if (argc != 0) return bad("solve");
        SolverBot bot(*this);
        return bot.Solve(error);
    }
    if (cmd == "ads") {
        LocalAdNetwork* ads = Services::Current().localAds;
        if (argc != 1 || (w[1] != "ready" && w[1] != "notready")) return bad("ads ready|notready");
        if (!ads) {
            error = "no local ad network";
            return false;
        }
        ads->ScriptNextInterstitial(w[1] == "ready");
        return true;
    }
    if (cmd == "reward") {
        LocalAdNetwork* ads = Services::Current().localAds;
        if (argc != 1 || (w[1] != "watch" && w[1] != "close" && w[1] != "fail"))
            return bad("reward watch|close|fail");
        if (!ads) {
            error = "no local ad network";
            return false;
        }
        ads->Script("next rewarded ends with " + w[1]);
        return true;
    }
    if (cmd == "adclose") {
        Vector2 p;
        if (!DriverHooks::AdCloseControl(p, error)) return false;
        TapAt(p.x, p.y);
        return true;
    }
    if (cmd == "key") {
        // "key Escape", "key AC Back", "key F11", "key Alt+Return": pressed in one frame, released
        // in the next; a modifier before '+' is held around the key.
        if (argc < 1) return bad("key NAME (an SDL key name, e.g. Escape, F11, Alt+Return)");
        // Taken from the raw line rather than from the split words, because a key name such as "AC
        // Back" contains a blank.
        std::string name = line.substr(line.find(w[1]));
        while (!name.empty() && std::isspace((unsigned char)name.back()))
            name.pop_back();
        KeyCode modifier = KeyCode::None;
        // A plus sign at the very end is not treated as a separator, so it stays part of the key
        // name.
        if (auto plus = name.find('+'); plus != std::string::npos && plus + 1 < name.size()) {
            std::string mod = name.substr(0, plus);
            // "Alt" is a short form for SDL's "Left Alt"; other modifiers have to be written with
            // their SDL name.
            modifier = SdlInputSource::KeyFromName(mod == "Alt" ? "Left Alt" : mod);
            if (modifier == KeyCode::None) {
                error = "key: \"" + mod + "\" is not a modifier the game knows";
                return false;
            }
            name.erase(0, plus + 1);
        }
        KeyCode key = SdlInputSource::KeyFromName(name);
        if (key == KeyCode::None) {
            error = "key: \"" + name +
                    "\" is not a key the game reacts to (Escape, AC Back, Return, F11, Left Alt)";
            return false;
        }
        // The modifier goes down first and comes up last, so it is already held in the frame where
        // the key press is seen, as Alt+Return needs.
        if (modifier != KeyCode::None) Input::SetKey(modifier, true);
        Input::SetKey(key, true);
        StepFrames(1);
        Input::SetKey(key, false);
        if (modifier != KeyCode::None) Input::SetKey(modifier, false);
        // This frame lets the game see the keys released, so a later press of the same key counts
        // as a new one.
        StepFrames(1);
        return true;
    }
    if (cmd == "wheel") {
        float dy;
        if (argc != 1 || !ParseFloat(w[1], dy))
            return bad("wheel NOTCHES (positive: pushed away, scrolls up)");
        Input::AddScroll({0, dy});
        StepFrames(1);
        return true;
    }
    if (cmd == "focus") {
        if (argc != 1 || (w[1] != "out" && w[1] != "in")) return bad("focus out|in");
        host_.SetFocused(w[1] == "in");
        if (host_.paused()) down_ = false; // the pointer was let go
        return true;
    }
    if (cmd == "minimize" || cmd == "restore") {
        if (argc != 0) return bad(cmd);
        host_.SetMinimized(cmd == "minimize");
        // Without this, the next pointer feed would report the button as still held. The test asks
        // the host whether it is paused instead of relying on the command's name.
        if (host_.paused()) down_ = false;
        return true;
    }
    if (cmd == "set") {
        if (argc != 1 || w[1].find('=') == std::string::npos || w[1].front() == '=')
            return bad("set KEY=VALUE (a setting, as --set)");
        // Splits at the first equals sign, so the value may contain more of them: "a=b=c" sets a
        // to "b=c".
        Settings::Set(w[1].substr(0, w[1].find('=')), w[1].substr(w[1].find('=') + 1));
        return true;
    }
    if (cmd == "state") {
        // Ending the line with a flush lets a program reading the output see the state at once.
        out_ << State().dump() << std::endl;
        return true;
    }
    if (cmd == "expect") {
        // The first of = < > ends the key. The whole condition has to be one word, so a value
        // containing a blank cannot be written.
        size_t op = argc == 1 ? w[1].find_first_of("=<>") : std::string::npos;
        if (op == std::string::npos || op == 0) return bad("expect KEY=VALUE (or KEY<NUMBER, KEY>NUMBER)");
        std::string key = w[1].substr(0, op);
        std::string want = w[1].substr(op + 1);
        auto s = State();
        // An unknown key does not raise the failure count, so the run ends as a script error and
        // not as a failed expectation.
        if (!s.contains(key)) {
            error = "expect: unknown state key \"" + key + "\"";
            return false;
        }
        if (w[1][op] != '=') {
            float limit;
            if (!ParseFloat(want, limit)) return bad("expect KEY" + std::string(1, w[1][op]) + "NUMBER");
            if (!s[key].is_number()) {
                error = "expect: " + key + " is not a number";
                return false;
            }
            double got = s[key].get<double>();
            // Both comparisons are strict: "fps>30" fails when fps is exactly 30.
            if (w[1][op] == '<' ? got < limit : got > limit) return true;
            ++failures_;
            error = "expect " + w[1] + " but " + key + " is " + ValueText(s[key]) + "  state: " + s.dump();
            return false;
        }
        std::string got = ValueText(s[key]);
        // "A|B" accepts either value.
        bool match = false;
        // Each alternative must equal the whole text. For "win|lose" the first pass compares "win"
        // and the second starts at 4 and compares "lose". With nothing after the equals sign, only
        // an empty value matches.
        for (size_t start = 0;;) {
            size_t bar = want.find('|', start);
            if (want.substr(start, bar == std::string::npos ? std::string::npos : bar - start) == got)
                match = true;
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        if (!match) {
            ++failures_;
            error = "expect " + key + "=" + want + " but " + key + " is " + got + "  state: " + s.dump();
            return false;
        }
        return true;
    }
    if (cmd == "shot") {
        if (argc != 1) return bad("shot FILE");
        if (!DriverHooks::Screenshot(host_, w[1], error)) return false;
        return true;
    }
    if (cmd == "restart") {
        if (argc != 0) return bad("restart");
        // The held pointer and the block time belong to the session that is ending, so both are
        // cleared before the host restarts. The failure count is kept.
        down_ = false;
        blockedAt_ = -1;
        host_.Restart();
        return true;
    }
    error = "unknown command \"" + cmd + "\"";
    return false;
}

} // namespace lq
