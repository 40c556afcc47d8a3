#include "app/Autoplay.h"

#include <cstdio>
#include <iostream>

#include "app/Driver.h"
#include "app/DriverHooks.h"
#include "app/GameHost.h"
#include "app/SolverBot.h"
#include "platform/core/Time.h"
#include "platform/core/Resources.h"

namespace lq {

int LastShippedLevel() {
    int n = 0;
    while (n < 80 && Resources::Exists("Level/lv" + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

namespace {
// Steps until `pred` holds or `seconds` of game time pass.
template <class P>
bool WaitFor(Driver& d, float seconds, P pred) {
    int frames = int(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        if (pred()) return true;
        d.StepFrames(1);
    }
    return pred();
}
} // namespace

int RunAutoplay(GameHost& host, int from, int to) {
    Driver driver(host, std::cout);
    int won = 0, lost = 0;
    double total = 0;
    for (int level = from; level <= to; ++level) {
        std::string want = "lv" + std::to_string(level);
        std::string error;
        // The list opens when the game starts on the last level, and after the very last win.
        if (DriverHooks::ScreenName() == "list") {
            WaitFor(driver, 1.5f, [] { return !DriverHooks::FadeActive(); });
            Vector2 p;
            if (DriverHooks::FindButton("OnLevelButtonClick", level, p, error)) {
                driver.PointerDown(p.x, p.y);
                driver.PointerUp();
            }
        }
        // Timed hazards run from the level's first frame, so the bot starts at a fixed moment after
        // the load (as the level checker does), even while the screen is still fading in.
        bool ready = WaitFor(driver, 5.0f, [&] {
            return DriverHooks::LoadedLevelName() == want && DriverHooks::CurrentHand();
        });
        if (!ready) {
            std::printf("level %d: lost (it did not start%s%s)\n", level, error.empty() ? "" : ": ", error.c_str());
            ++lost;
            break;
        }
        driver.StepFrames(11); // the hand records its home 0.1 s after the level starts
        double start = Time::timeAsDouble;
        SolverBot bot(driver);
        if (!bot.Solve(error)) {
            std::printf("level %d: lost (%s)\n", level, error.c_str());
            ++lost;
            continue;
        }
        WaitFor(driver, 30.0f, [] { return DriverHooks::LevelBlocked(); });
        double decided = Time::timeAsDouble;
        bool popup = WaitFor(driver, 5.0f, [] {
            auto s = DriverHooks::ScreenName();
            return s == "win" || s == "lose";
        });
        if (popup && DriverHooks::ScreenName() == "win") {
            double secs = decided - start;
            total += secs;
            ++won;
            std::printf("level %d: won in %.1f s\n", level, secs);
            std::fflush(stdout);
            // The next button wakes up one second after the popup opens.
            driver.StepFrames(70);
            Vector2 p;
            if (level < to && DriverHooks::FindButton("OnClickNextLevel", 0, p, error)) {
                driver.PointerDown(p.x, p.y);
                driver.PointerUp();
                driver.StepFrames(40);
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
