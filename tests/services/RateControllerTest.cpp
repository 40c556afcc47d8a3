/*
 * Checks when the player is asked to rate the game and what the answer leaves in the player
 * preferences. CheckRateStatus looks at the game's current level and, when a request is due, opens
 * the popup 0.25 s later; RateLevelKey then holds the threshold asked at, and HasRateKey is set
 * once the rate button is used. AsksAt wraps one such round, and the tests chain rounds because
 * each depends on what earlier ones stored.
 */
#include "ServicesFixture.h"

#include "game/GameController.h"
#include "services/Bridge.h"
#include "services/RateController.h"
#include "services/RatePopup.h"

namespace {

using lq::RateController;

// The game controller, the bridge, the rate controller and its (closed) popup.
class RateControllerTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        auto* services = new lq::GameObject("Services");
        services->AddComponent<lq::Bridge>();
        game = services->AddComponent<lq::GameController>();
        auto* popupObject = new lq::GameObject("RatePopup");
        panel = new lq::GameObject("Panel");
        panel->transform()->SetParent(popupObject->transform(), false);
        // Zero scale is the panel's closed state, from which opening grows it to 1.
        panel->transform()->SetLocalScale({0, 0, 0});
        popup = popupObject->AddComponent<lq::RatePopup>();
        popup->container = panel;
        popupObject->SetActive(false);
        rate = services->AddComponent<RateController>();
        rate->ratePopup = popup;
        // This step must come before a test sets currentLevelID, or the start would replace that
        // level with the stored one.
        Step(); // starts: the game controller reads its level from the store
    }

    /// A result popup opens with the current level at `level`; true when the rating popup follows
    /// 0.25 s after the check (and not earlier).
    bool AsksAt(int level) {
        // The current level is the one after the level just won, so 6 stands for a win at level 5.
        game->currentLevelID = level;
        rate->CheckRateStatus();
        Step(int(0.2f / lqtest::kDt));
        const bool early = popup->gameObject()->activeSelf();
        Step(int(0.1f / lqtest::kDt));
        const bool shown = popup->gameObject()->activeSelf();
        EXPECT_FALSE(early) << "the popup waits 0.25 s";
        // Left open, the popup would make the next round read as early.
        if (shown) popup->OnClose();
        return shown;
    }

    lq::GameController* game = nullptr;
    RateController* rate = nullptr;
    lq::RatePopup* popup = nullptr;
    lq::GameObject* panel = nullptr;
};

TEST_F(RateControllerTest, AsksOncePerThresholdAndNeverAfterRating) {
    // Rounds at 6 and 16 ask and store 5 and 15. A repeat at 6 finds 5 already stored, 7 belongs
    // to no threshold, and the last 6 lies behind the stored 15.
    EXPECT_TRUE(AsksAt(6)) << "a new player who won level 5";
    EXPECT_EQ(lq::PlayerPrefs::GetInt("RateLevelKey"), 5);
    EXPECT_FALSE(AsksAt(6)) << "losing level 6 afterwards";
    EXPECT_FALSE(AsksAt(7)) << "winning level 6";
    EXPECT_TRUE(AsksAt(16)) << "winning level 15";
    EXPECT_EQ(RateController::RateLevel(), 15);
    EXPECT_FALSE(AsksAt(6)) << "replaying level 5 after being asked at 15";

    // Opened directly, since no request is due at this point.
    popup->OnOpen();
    popup->OnRateButtonClick();
    EXPECT_EQ(lq::PlayerPrefs::GetInt("HasRateKey"), 1);
    EXPECT_TRUE(RateController::HasRate());
    EXPECT_EQ(lq::LastOpenedURL(), lq::Bridge::StoreUrl()) << "the rate button opens the game's own page";
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    // Level 51 would ask at threshold 50 for a player who has not rated, as the next test shows.
    // Here the stored level also stays at 15.
    EXPECT_FALSE(AsksAt(51)) << "rated: no later threshold asks";
    EXPECT_EQ(RateController::RateLevel(), 15);
}

TEST_F(RateControllerTest, APlayerFirstSeenAtALaterThresholdIsAskedThere) {
    // Levels 5 and 15 as current level mean wins at 4 and 14, one short of each threshold.
    EXPECT_FALSE(AsksAt(5));
    EXPECT_FALSE(AsksAt(15));
    EXPECT_TRUE(AsksAt(16));
    EXPECT_FALSE(AsksAt(6)) << "the earlier threshold is behind";
    EXPECT_TRUE(AsksAt(51));
    EXPECT_EQ(RateController::RateLevel(), 50);
}

// A stored request level is kept within the game's levels, and text reads as no request made;
// either is repaired in the store.
TEST_F(RateControllerTest, AStoredRequestLevelOutsideTheGameIsRepaired) {
    // 999 is cut to 80 by the read itself, which also writes the 80 back.
    lq::PlayerPrefs::SetInt("RateLevelKey", 999);
    EXPECT_EQ(RateController::RateLevel(), 80);
    EXPECT_EQ(lq::PlayerPrefs::GetInt("RateLevelKey"), 80) << "written back once";
    lq::PlayerPrefs::SetString("RateLevelKey", "soon");
    EXPECT_TRUE(AsksAt(6));
    EXPECT_EQ(lq::PlayerPrefs::GetInt("RateLevelKey"), 5);
}

TEST_F(RateControllerTest, ClosingWithoutRatingLeavesTheNextThresholdActive) {
    ASSERT_TRUE(AsksAt(6));
    EXPECT_FALSE(RateController::HasRate());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(lq::PlayerPrefs::GetInt("HasRateKey", -1), -1) << "closing stores nothing";
    EXPECT_TRUE(AsksAt(16));
}

TEST_F(RateControllerTest, PopupPopsItsPanelInAndResetsItOnClose) {
    popup->OnOpen();
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    // 0.6 s is enough for the pop-in to finish. The close needs no step: scale and visibility
    // change at once.
    Step(int(0.6f / lqtest::kDt));
    EXPECT_NEAR(panel->transform()->localScale().x, 1.0f, 1e-3);
    popup->OnClose();
    EXPECT_EQ(panel->transform()->localScale().x, 0.0f);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(RateControllerTest, ThePopupDiesWithItsControllerBeforeItOpens) {
    game->currentLevelID = 6;
    rate->CheckRateStatus();
    lq::Scene::Destroy(rate);
    // Thirty frames are half a second, twice the popup's delay, so a surviving timer would have
    // fired.
    Step(30);
    EXPECT_FALSE(popup->gameObject()->activeSelf()) << "the delay was hosted by the controller";
}

} // namespace
