// The browser program: the page passes its address's options as arguments (--data-dir for
// ?data=NAME, --autoplay --levels A-B for ?autoplay=A-B); the game then runs in the page's frame
// loop, or the solver bot plays the levels on a thread of its own and its lines go to the page's log.
#include <emscripten.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/Autoplay.h"
#include "app/DriverHooks.h"
#include "app/GameHost.h"
#include "app/Options.h"
#include "app/SolverBot.h"
#include "crosspromo/KScrossinstall.h"
#include "game/GameController.h"
#include "level/DragHand.h"
#include "platform/core/Log.h"
#include "platform/core/WebLoop.h"
#include "platform/render/Window.h"
#include "platform/ui/Text.h"

namespace {
lq::GameHost* g_host = nullptr;
int g_frames = 0;
} // namespace

/// What the page's tests read from the running game, as JSON: the screen and level, the frame count,
/// the promotion tile (whether its screen shows, the name under it), and level 1's route for a finger (the
/// hand, then the hint path's bends) in the game's screen pixels (origin at the bottom left of `viewport`,
/// itself in the canvas's pixels).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lq_web_probe() {
    using namespace lq;
    static std::string out;
    nlohmann::json j;
    j["frames"] = g_frames;
    j["screen"] = DriverHooks::ScreenName();
    j["level"] = DriverHooks::LoadedLevelName();
    j["blocked"] = DriverHooks::LevelBlocked();
    if (KScrossinstall* cross = KScrossinstall::instance.get()) {
        GameObject* screen = cross->tv;
        Text* name = cross->txtShowName;
        j["promo"] = {{"shown", screen && screen->activeInHierarchy()}, {"name", name ? name->text : ""}};
    }
    if (g_host && g_host->window()) {
        Rect vp = g_host->window()->gameViewport();
        j["viewport"] = {vp.x, vp.y, vp.width, vp.height};
    }
    std::string error;
    Vector2 hand;
    auto* gc = GameController::instance.get();
    DragHand* dragHand = DriverHooks::CurrentHand();
    if (dragHand && DriverHooks::HandScreenPosition(hand, error) && gc) {
        j["hand"] = {hand.x, hand.y};
        auto route = SolverBot::FingerRoute(dragHand->transform()->position().xy(),
                                            SolverBot::PathOf(gc->currentLevel.get()));
        auto& r = j["route"] = nlohmann::json::array();
        for (Vector2 p : route) {
            Vector2 s = DriverHooks::WorldToScreen(p);
            r.push_back({s.x, s.y});
        }
        Vector2 h = dragHand->transform()->position().xy();
        j["handWorld"] = {h.x, h.y};
        j["pixelsPerUnit"] = DriverHooks::PixelsPerUnit();
    }
    out = j.dump();
    return out.c_str();
}

namespace {
// The bot's whole run on its thread: a headless game, levels A to B (see RunAutoplay).
int Autoplay(lq::Options o) {
    using namespace lq;
    o.headless = true;
    Log::SetQuiet(true);
    GameHost host(o);
    int last = LastShippedLevel();
    if (o.levelFrom > last) {
        WebLog(("larkenquest: level " + std::to_string(o.levelFrom) + " is not shipped (levels 1-" +
                std::to_string(last) + " are)")
                   .c_str());
        return 2;
    }
    int to = o.levelTo > 0 ? std::min(o.levelTo, last) : last;
    int from = std::min(o.levelFrom, to);
    host.PrepareProgress(from);
    if (!host.Start()) return 1;
    // A breath after every frame: the page's thread, which serves this one's files and log lines,
    // gets to draw and take input in between.
    host.afterFrame = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    return RunAutoplay(host, from, to);
}
} // namespace

int main(int argc, char** argv) {
    using namespace lq;
    Options o = Options::Parse(argc, argv);
    // The page's log shows what is wrong with the address's options.
    for (auto& e : o.errors)
        WebLog(("larkenquest: " + e).c_str());
    if (!o.errors.empty()) return 2;
    if (o.autoplay) {
        // The bot plays on a thread of its own: the page stays responsive and its log fills level by
        // level, while the page's thread serves the files and the lines.
        std::thread([o]() mutable {
            const int rc = Autoplay(o);
            std::fflush(stdout);
            if (rc != 0) WebLog(("larkenquest: autoplay ended with status " + std::to_string(rc)).c_str());
        }).detach();
        return 0;
    }
    // The host lives as long as the page.
    auto* host = g_host = new GameHost(o);
    if (!host->Start()) {
        WebLog("larkenquest: the game could not start (see the console)");
        return 1;
    }
    RunWebLoop([host](float dt) {
        host->engine().Tick(dt);
        ++g_frames;
    });
    return 0;
}
