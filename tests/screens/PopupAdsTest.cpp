// Full-screen ads as a player meets them: how often the stand-in network's defaults show one, and
// that none covers a popup's opening or the rating request.
#include "game/GameController.h"
#include "game/ShellHarness.h"
#include "gamecore/SectionSettings.h"
#include "platform/storage/PlayerPrefs.h"
#include "services/Bridge.h"
#include "services/GlobalVariable.h"
#include "services/RateController.h"
#include "services/RatePopup.h"
#include "services/ShowAds.h"

namespace lq {
namespace {

using test::ShellHarness;

void StartOn(ShellHarness& h, int id) {
    PlayerPrefs::SetInt("LastLevelKey", id);
    PlayerPrefs::SetInt("CurrentLevelKey", id);
    h.Launch();
    ASSERT_EQ(h.gc()->currentLevelID, id);
}

bool RatePopupShown(ShellHarness& h) {
    RateController* rc = RateController::instance;
    return rc && rc->ratePopup && rc->ratePopup->gameObject()->activeInHierarchy();
}

// Plays `levels` levels from level 8 on as a steady player: 25 s in the level, a look at the win
// popup, next. The player closes every ad as soon as it can be closed.
int InterstitialsOver(LocalAdNetwork::Config config, int levels) {
    config.autoClose = true;
    ShellHarness h(config);
    StartOn(h, 8);
    for (int i = 0; i < levels; ++i) {
        h.Advance(25.0f);
        h.gc()->DoWin();
        for (int f = 0; f < 600 && !h.Active("UI/WinPopup"); ++f)
            h.Frame();
        h.Advance(2.0f);
        h.Tap("UI/WinPopup/Content/NextButton/Face");
        h.Advance(0.2f);
        h.FinishFade();
    }
    return h.ads().InterstitialsShown();
}

TEST(PopupAds, TheNetworksDefaultsShowAboutOneInterstitialEveryFewLevels) {
    const int humane = InterstitialsOver(LocalAdNetwork::Config{}, 12);
    EXPECT_LE(humane, 4);
    EXPECT_GE(humane, 1) << "ads still come";
    // The same road with every load filled within a second: an ad on most levels. The pacing is
    // the same; only the network's fill and latency make the difference.
    LocalAdNetwork::Config eager;
    eager.fill = 1.0;
    eager.interstitialLatency = 1.0;
    EXPECT_GE(InterstitialsOver(eager, 12), 7);
}

// Level 5 won: an ad is requested as the win popup is about to open, and the rating request comes
// with the popup. The popup waits for the ad, and the rating request is not covered by another ad.
TEST(PopupAds, ThePopupOpensAfterTheAdAndNoAdCoversTheRatingRequest) {
    LocalAdNetwork::Config config = ShellHarness::AdConfig();
    config.autoClose = false;
    ShellHarness h(config);
    StartOn(h, 5);
    h.Advance(GlobalVariable::timerad + 1.0f);
    h.gc()->DoWin();
    h.Advance(1.1f);
    ASSERT_EQ(h.ads().Overlay().kind, AdOverlay::Kind::Interstitial);
    h.Advance(2.0f);
    EXPECT_FALSE(h.Active("UI/WinPopup")) << "no opening under the ad";
    EXPECT_FALSE(RatePopupShown(h));
    ASSERT_TRUE(h.ads().CloseOverlay());
    h.Advance(0.1f);
    EXPECT_TRUE(h.Active("UI/WinPopup"));
    h.Advance(0.6f);
    ASSERT_TRUE(RatePopupShown(h));

    h.Advance(GlobalVariable::timerad + 1.0f);
    ASSERT_TRUE(h.ads().IsInterstitialReady());
    const int shown = h.ads().InterstitialsShown();
    Bridge::instance()->ShowInterstitial(InterstitialPosition::NextButtonClick);
    h.Advance(0.1f);
    EXPECT_EQ(h.ads().InterstitialsShown(), shown) << "dropped while the rating request is up";
    EXPECT_EQ(h.ads().Overlay().kind, AdOverlay::Kind::None);
}

// A network that never reports its interstitial closed (nor failed) holds the popup for a minute
// of game time at most; then the popup opens and the player can go on.
TEST(PopupAds, APopupWaitsForAnAdThatNeverClosesOnlyAMinute) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "win" : "lose");
        LocalAdNetwork::Config config = ShellHarness::AdConfig();
        config.autoClose = false;
        ShellHarness h(config);
        StartOn(h, 5);
        h.Advance(GlobalVariable::timerad + 1.0f);
        if (won)
            h.gc()->DoWin();
        else
            h.gc()->DoLose();
        h.Advance(1.1f);
        ASSERT_EQ(h.ads().Overlay().kind, AdOverlay::Kind::Interstitial);
        const char* popup = won ? "UI/WinPopup" : "UI/LosePopup";
        h.Advance(GameController::AdWaitCap - 5.0f);
        EXPECT_FALSE(h.Active(popup)) << "still waiting for the ad";
        h.Advance(6.0f);
        EXPECT_EQ(h.ads().Overlay().kind, AdOverlay::Kind::Interstitial) << "the ad never closed";
        EXPECT_TRUE(h.Active(popup));
    }
}

} // namespace
} // namespace lq
