// The four screens a player sees most, rendered headless through the whole game (real main scene,
// real levels, fresh data folder) and compared with the checked-in pictures in golden/.
// LQ_UPDATE_GOLDEN=1 rewrites them after a deliberate change of look.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "crosspromo/KScrossinstall.h"
#include "game/GameController.h"
#include "game/GameRandom.h"
#include "platform/render/Window.h"
#include "support/Golden.h"
#include "support/TestVideo.h"

namespace lq {
namespace {

// Solves level 1 and waits until the popup's effects play and a promotion would be revealed.
constexpr const char* kWinLevel1 = "frames 5\nsolve\nwait 6\nexpect screen=win\n";

class ScreenGolden : public ::testing::Test {
  protected:
    void SetUp() override {
        GameRandom::Seed(7);
        Options o;
        o.headless = true;
        o.fresh = true;
        o.dataDir = std::string(LQ_BINARY_DIR) + "/screenshots-data/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        host_ = std::make_unique<GameHost>(o);
    }

    /// Starts the game; `level` > 0 opens it with every level before it passed.
    void Launch(int level = 0) {
        if (level > 0) host_->PrepareProgress(level);
        ASSERT_TRUE(host_->Start());
        driver_ = std::make_unique<Driver>(*host_, out_);
    }

    void Run(const std::string& script) {
        if (!driver_) Launch();
        ASSERT_EQ(driver_->RunText(script), 0) << out_.str();
    }

    void Expect(const std::string& name) {
        ASSERT_TRUE(host_->window());
        test::ExpectGolden(host_->window()->Capture(), "screenshots", name);
    }

    std::ostringstream out_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<Driver> driver_;
};

// A fresh install opens level 1 with its HUD (title, back, hint, skip) and the hint hand.
TEST_F(ScreenGolden, LevelWithHud) {
    Run("frames 30\nexpect screen=play\nexpect currentLevelID=1\n");
    Expect("level_hud");
}

// Winning level 1 along the hint path: the win popup with its decorations and the next button.
TEST_F(ScreenGolden, WinPopup) {
    Run(kWinLevel1);
    Expect("win_popup");
}

// With a promotion video in the cache the win popup reveals it in its slot beside the level.
TEST_F(ScreenGolden, WinPopupWithPromotion) {
    Launch();
    AdsInfor game(4, "https://videos.example/4.mp4", "https://games.example/four", "Four");
    ASSERT_EQ(lqtest::WriteColourVideo(KScrossinstall::GetCachePath(game)), "");
    KScrossinstall::AdsInfor_Save(game, 0);
    KScrossinstall::SetCrossAdsTotal(1);
    Run(kWinLevel1);
    Expect("win_popup_promotion");
}

// A loss on level 1: the lose popup with replay, skip and home.
TEST_F(ScreenGolden, LosePopup) {
    Run("frames 30\n");
    ASSERT_TRUE(GameController::instance.get());
    GameController::instance->DoLose();
    Run("wait 3.5\nexpect screen=lose\n");
    Expect("lose_popup");
}

// The back button leads to the level list, centred on the frontier: levels 1-5 passed, 6 open,
// the rest locked.
TEST_F(ScreenGolden, LevelList) {
    Launch(6);
    Run("frames 5\ntap OnClickSelectLevel\nwait 2.5\nexpect screen=list\n");
    Expect("level_list");
}

} // namespace
} // namespace lq
