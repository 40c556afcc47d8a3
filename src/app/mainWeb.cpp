// The browser program: the page passes its address's options as arguments (--data-dir for
// ?data=NAME, --autoplay --levels A-B for ?autoplay=A-B); the game then runs in the page's frame
// loop, or the solver bot plays the levels on a thread of its own and its lines go to the page's log.
#include <emscripten.h>

#include <cstdio>
#include <filesystem>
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
#include "platform/render/Sprite.h"
#include "platform/render/Window.h"
#include "platform/storage/AppFolders.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Text.h"

namespace {
lq::GameHost* g_host = nullptr;
int g_frames = 0;
} // namespace

/// What the page's tests read from the running game, as JSON: the screen and level, the frame count,
/// whether the game is paused (a hidden tab), the promotion tile (whether its screen shows, the name
/// under it), and, in the game's screen pixels
/// (origin at the bottom left of `viewport`, itself in the canvas's pixels), the win popup's share
/// button and level 1's route for a finger (the hand, then the hint path's bends).
extern "C" EMSCRIPTEN_KEEPALIVE const char* lq_web_probe() {
    using namespace lq;
    static std::string out;
    nlohmann::json j;
    j["frames"] = g_frames;
    j["paused"] = g_host && g_host->paused();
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
    Vector2 share;
    if (j["screen"] == "win" && DriverHooks::FindButton("OnClickShareButton", 0, share, error))
        j["share"] = {share.x, share.y};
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
// In the page every file of the data folder lives in memory and is copied into IndexedDB at each
// save. The cache (rasterised art, megabytes a level; the picture about to be shared) and the
// shared pictures (handed to the browser at once) are no progress: they stay in memory only, the art
// within a smaller bound, and the cache that earlier builds kept in the data folder goes.
constexpr const char* kSharedPictures = "/tmp/lq-pictures";
constexpr const char* kCache = "/tmp/lq-cache";
constexpr uint64_t kRasterCacheBytes = 32ull << 20;

void KeepPicturesOutOfTheStore() {
    if (!lq::Settings::Has("share.dir")) lq::Settings::Set("share.dir", kSharedPictures);
}

void KeepCacheOutOfTheStore(const std::string& dataDir) {
    using lq::AppFolders;
    AppFolders::SetCacheDir(kCache);
    lq::Sprite::SetRasterCache(AppFolders::JoinPath(kCache, "sprites"), kRasterCacheBytes);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(dataDir) / "cache", ec);
}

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
    KeepPicturesOutOfTheStore();
    if (!host.Start()) return 1;
    KeepCacheOutOfTheStore(o.dataDir);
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
    KeepPicturesOutOfTheStore();
    if (!host->Start()) {
        WebLog("larkenquest: the game could not start (see the console)");
        return 1;
    }
    KeepCacheOutOfTheStore(o.dataDir);
    RunWebLoop([host](float dt) {
        host->engine().Tick(dt);
        ++g_frames;
    });
    return 0;
}
