// The screens a player sees most, rendered headless through the whole game (real main scene,
// real levels, fresh data folder) and compared with the checked-in pictures in golden/.
// LQ_UPDATE_GOLDEN=1 rewrites them after a deliberate change of look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "crosspromo/KScrossinstall.h"
#include "game/GameController.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "platform/core/GameRandom.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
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

// The endings of one level per theme, cut around the hero: the win pose holds that level's prize,
// and the lose pose shows what caught him (a fish's bite, a zap, a cage, a dog's bite, a sore hand).
struct EndingCase {
    int level;
    const char* trap; // the level's object that catches the hero in the lose ending
    const char* name;
};

class EndingGolden : public ScreenGolden, public ::testing::WithParamInterface<EndingCase> {
  protected:
    // The picture around the hero (the level's Endings), 4.4 by 5 world units.
    std::shared_ptr<Texture> AroundTheHero() {
        auto shot = host_->window()->Capture();
        GameController* gc = GameController::instance;
        Transform* endings = gc->currentLevelInstance->transform()->Find("Endings");
        Camera* cam = Camera::main();
        if (!shot || !endings || !cam) return nullptr;
        const Vector3 c = endings->position();
        const Vector3 lo = cam->WorldToScreenPoint({c.x - 2.2f, c.y - 2.0f, 0});
        const Vector3 hi = cam->WorldToScreenPoint({c.x + 2.2f, c.y + 3.0f, 0});
        const int x0 = std::max(0, int(lo.x)), x1 = std::min(shot->width(), int(hi.x));
        // Screen points count up from the bottom; the capture's rows from the top.
        const int y0 = std::max(0, shot->height() - int(hi.y)),
                  y1 = std::min(shot->height(), shot->height() - int(lo.y));
        std::vector<uint8_t> rgba;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Color p = shot->GetPixel(x, y);
                for (float v : {p.r, p.g, p.b, p.a})
                    rgba.push_back(uint8_t(std::lround(v * 255.0f)));
            }
        return Texture::FromRGBA(x1 - x0, y1 - y0, rgba.data());
    }
};

TEST_P(EndingGolden, WinPoseHoldsTheLevelsPrize) {
    const EndingCase c = GetParam();
    Launch(c.level);
    Run("frames 30\nexpect level=lv" + std::to_string(c.level) + "\n");
    GameController::instance->DoWin();
    Run("wait 1.0\n");
    test::ExpectGolden(AroundTheHero(), "screenshots", std::string("win_") + c.name);
}

TEST_P(EndingGolden, LoseShowsWhatCaughtTheHero) {
    const EndingCase c = GetParam();
    Launch(c.level);
    Run("frames 30\nexpect level=lv" + std::to_string(c.level) + "\n");
    GameController* gc = GameController::instance;
    LevelContent* level = gc->currentLevel;
    Transform* trap = gc->currentLevelInstance->transform()->Find(c.trap);
    ASSERT_TRUE(trap) << c.trap;
    // What the hand's contact does: the trap's tag picks the lose variant, then the hand loses.
    GameObject* tagged = trap->gameObject();
    for (Transform* t : trap->gameObject()->GetComponentsInChildren<Transform>(true))
        if (t->gameObject()->CompareTag("Player2") || t->gameObject()->CompareTag("Player3"))
            tagged = t->gameObject();
    level->modelClose = tagged->CompareTag("Player2");
    level->modelClose2 = tagged->CompareTag("Player3");
    level->NoteCaughtBy(tagged);
    DragHand* hand = gc->currentLevelInstance->GetComponentInChildren<DragHand>();
    ASSERT_TRUE(hand);
    hand->Thua();
    Run("wait 1.2\n");
    test::ExpectGolden(AroundTheHero(), "screenshots", std::string("lose_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(
    OneLevelPerTheme, EndingGolden,
    ::testing::Values(EndingCase{2, "Tank", "home_fish"}, EndingCase{6, "Sign", "house_sign"},
                      EndingCase{13, "Fence", "museum_laser"}, EndingCase{23, "Pond", "park_piranha"},
                      EndingCase{33, "Cage", "bank_alarm"}, EndingCase{41, "Dog", "farm_dog"},
                      EndingCase{51, "Crate", "harbour_crate"}, EndingCase{61, "Cannon", "ice_snow"},
                      EndingCase{72, "Spotlight", "heist_lamp"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lq
