#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "app/Driver.h"
#include "app/DriverHooks.h"
#include "app/GameHost.h"
#include "app/SolverBot.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"

namespace lq {

int LastShippedLevel() {
    int n = 0;
    while (n < 80 && Resources::Exists("Level/lv" + std::to_string(n + 1) + ".json"))
        ++n;
    return n;
}

namespace {
// Steps until `pred` holds or `seconds` of game time pass.
template <class P> bool WaitFor(Driver& d, float seconds, P pred) {
    int frames = int(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        d.StepFrames(1);
    }
    return pred();
}
// Closes what a player would close before going on: an ad over the screen, a rating request.
void ClearCovers(Driver& d) {
    for (int i = 0; i < 6; ++i) {
        std::string err;
        Vector2 p;
        if (!DriverHooks::AdOverlayName().empty()) {
            WaitFor(d, 30.0f, [] { return DriverHooks::AdOverlayName() != "showing"; });
            if (DriverHooks::AdCloseControl(p, err)) {
                d.PointerDown(p.x, p.y);
                d.PointerUp();
            }
            d.StepFrames(5);
        } else if (DriverHooks::RatePopupShown() && DriverHooks::FindButton("OnClose", 0, p, err)) {
            d.PointerDown(p.x, p.y);
            d.PointerUp();
            d.StepFrames(30); // the dimming panel fades out
        } else {
            return;
        }
    }
}

// Presses the one button that calls `method`, waiting (up to `seconds`) until nothing covers it.
bool PressWhenFree(Driver& d, const std::string& method, int n, float seconds, std::string& error) {
    Vector2 p;
    bool ok = WaitFor(d, seconds, [&] {
        ClearCovers(d);
        error.clear();
        return DriverHooks::FindButton(method, n, p, error);
    });
    if (!ok) return false;
    d.PointerDown(p.x, p.y);
    d.PointerUp();
    return true;
}
} // namespace

int RunAutoplay(GameHost& host, int from, int to) {
    Driver driver(host, std::cout);
    driver.onFrame = host.afterFrame;
    int won = 0, lost = 0;
    double total = 0;
    for (int level = from; level <= to; ++level) {
        std::string want = "lv" + std::to_string(level);
        std::string error;
        // The list opens when the game starts on the last level, and after the very last win; the
        // first frames decide which screen comes up.
        WaitFor(driver, 1.0f, [&] {
            return DriverHooks::ScreenName() == "list" || DriverHooks::LoadedLevelName() == want;
        });
        if (DriverHooks::ScreenName() == "list") {
            WaitFor(driver, 1.5f, [] { return !DriverHooks::FadeActive(); });
            PressWhenFree(driver, "OnLevelButtonClick", level, 3.0f, error);
        }
        // Timed hazards run from the level's first frame, so the bot starts at a fixed moment after
        // the load (as the level checker does), even while the screen is still fading in.
        bool ready = WaitFor(driver, 5.0f, [&] {
            return DriverHooks::LoadedLevelName() == want && DriverHooks::CurrentHand();
        });
        if (!ready) {
            std::printf("level %d: lost (it did not start%s%s)\n", level, error.empty() ? "" : ": ",
                        error.c_str());
            ++lost;
            break;
        }
        double loadedAt = Time::timeAsDouble();
        // An interstitial may come up over the new level (from level 4 on): close it as a player would.
        driver.StepFrames(30);
        ClearCovers(driver);
        // Timed hazards run from the level's first frame. The bot sets off at the same point of a
        // 5-second cycle of the level's own clock every time (3 s in, or 8 s, 13 s… when an ad
        // held it up), where every level's timing window is open (the street of level 4 is the
        // narrowest), so a run never depends on how long the ad or the fade took.
        double since = Time::timeAsDouble() - loadedAt;
        double setOff = 3.0 + 5.0 * std::max(0.0, std::ceil((since - 3.0 - 1e-6) / 5.0));
        WaitFor(driver, float(setOff - since) + 0.1f,
                [&] { return Time::timeAsDouble() - loadedAt >= setOff - 1e-6; });
        double start = Time::timeAsDouble();
        SolverBot bot(driver);
        if (!bot.Solve(error)) {
            std::printf("level %d: lost (%s)\n", level, error.c_str());
            ++lost;
            continue;
        }
        WaitFor(driver, 30.0f, [] { return DriverHooks::LevelBlocked(); });
        double decided = Time::timeAsDouble();
        // An ad asked for at the end of the level holds the popup back until it is closed.
        bool popup = WaitFor(driver, 5.0f, [&] {
            if (!DriverHooks::AdOverlayName().empty()) ClearCovers(driver);
            auto s = DriverHooks::ScreenName();
            return s == "win" || s == "lose";
        });
        if (popup && DriverHooks::ScreenName() == "win") {
            double secs = decided - start;
            total += secs;
            ++won;
            std::printf("level %d: won in %.1f s\n", level, secs);
            std::fflush(stdout);
            // The next button wakes up one second after the popup opens; a rating request may come
            // up over it, which the bot turns down.
            driver.StepFrames(70);
            if (level < to) {
                if (PressWhenFree(driver, "OnClickNextLevel", 0, 5.0f, error))
                    driver.StepFrames(40);
                else
                    std::printf("level %d: the next button cannot be pressed: %s\n", level, error.c_str());
            }
        } else {
            ++lost;
            std::printf("level %d: lost\n", level);
            std::fflush(stdout);
            break;
        }
    }
    std::printf("total: %d won, %d lost, %.1f s of play\n", won, lost, total);
    return lost > 0 ? 1 : 0;
}

} // namespace lq
