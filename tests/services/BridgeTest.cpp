/*
 * Checks the bridge through which game code reaches analytics, interstitials, outside links and
 * the main-thread action queue. The fixture puts one bridge in a headless scene. Events and links
 * are judged straight after the call, by analytics records, captured log lines or the last opened
 * address. Queued actions and the removal of a duplicate bridge show only after a Step, because
 * they happen as frames run.
 */
#include "ServicesFixture.h"

#include "services/Bridge.h"

namespace {

using lq::Bridge;

class BridgeTest : public lqtest::ServicesTest {
  protected:
    // No frame has run when a test body starts, so tests that rely on the queue or on destruction
    // call Step themselves.
    void SetUp() override {
        bridgeObject = new lq::GameObject("Bridge");
        bridge = bridgeObject->AddComponent<Bridge>();
    }
    lq::GameObject* bridgeObject = nullptr;
    Bridge* bridge = nullptr;
    lqtest::LogCapture log;
};

TEST(BridgeLevelText, TwoDigitsBelowTenPlainFromTen) {
    const std::pair<int, const char*> cases[] = {{0, "00"},  {5, "05"},  {9, "09"},
                                                 {10, "10"}, {80, "80"}, {123, "123"}};
    for (auto [lv, text] : cases)
        EXPECT_EQ(Bridge::LevelText(lv), text) << lv;
}

TEST_F(BridgeTest, LevelLoadedGoesToAnalyticsAndTheOtherLevelEventsOnlyToTheLog) {
    bridge->SendEventLoadLevel(5);
    bridge->SendEventCompleteLevel(5);
    bridge->SendEventFailLevel(12);
    bridge->SendEventWatchHintLevel(7);
    auto records = analytics.Records();
    // One load gives exactly two records, the event first and the user property second, both with
    // the padded "05". The ASSERT stops the test before the indexing below could run past a
    // shorter list.
    ASSERT_EQ(records.size(), 2u) << "only the loaded-level event and its user property";
    EXPECT_TRUE(records[0].IsEvent());
    EXPECT_EQ(records[0].event, "LevelLoaded_05");
    EXPECT_EQ(records[1].userProperty, "LevelLoaded");
    EXPECT_EQ(records[1].value, "lvl_05");
    EXPECT_TRUE(log.Has("Complete 05"));
    EXPECT_TRUE(log.Has("Fail 12"));
    EXPECT_TRUE(log.Has("Watch Hint 07"));
}

TEST_F(BridgeTest, InterstitialRequestsLogTheirPosition) {
    bridge->ShowInterstitial(lq::InterstitialPosition::ShowWinPopup);
    bridge->ShowInterstitial(lq::InterstitialPosition::BackToMainMenu);
    bridge->ShowInterstitial();
    EXPECT_TRUE(log.Has("ShowWinPopup"));
    EXPECT_TRUE(log.Has("BackToMainMenu"));
    EXPECT_TRUE(log.Has("ShowInterstitial"));
}

TEST_F(BridgeTest, QueueRunsActionsInOrderIncludingOnesAddedWhileDraining) {
    std::vector<int> order;
    // Action 1 adds action 3 while action 2 is still waiting, so 3 joins the end. The single Step
    // must drain that late addition too, not leave it for the next frame.
    bridge->ExecuteOnMainThread.Enqueue([&] {
        order.push_back(1);
        bridge->ExecuteOnMainThread.Enqueue([&] { order.push_back(3); });
    });
    bridge->ExecuteOnMainThread.Enqueue([&] { order.push_back(2); });
    Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(BridgeTest, SecondBridgeRemovesItselfAndTheFirstKeepsServing) {
    auto* later = new lq::GameObject("Later Bridge");
    // The Ref reads as false once its object is destroyed; the raw pointer would just dangle and
    // could not be tested.
    lq::Ref<lq::GameObject> laterRef(later);
    later->AddComponent<Bridge>();
    Step();
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(Bridge::instance(), bridge);
    bool ran = false;
    bridge->ExecuteOnMainThread.Enqueue([&] { ran = true; });
    Step();
    EXPECT_TRUE(ran);
}

TEST_F(BridgeTest, InstanceFindsAnUnregisteredBridge) {
    // With the static pointer cleared, instance() has to find the live component by itself.
    Bridge::mInstance.reset();
    EXPECT_EQ(Bridge::instance(), bridge);
}

TEST_F(BridgeTest, OutsideLinksOpenTheirSettingsOrTheGamesOwnPages) {
    // Rating opens the game's own page, never a phone store.
    bridge->OpenRate();
    EXPECT_TRUE(lq::LastOpenedURL().starts_with("https://")) << lq::LastOpenedURL();
    EXPECT_EQ(lq::LastOpenedURL().find("play.google"), std::string::npos) << lq::LastOpenedURL();
    lq::Settings::Set("links.homepage", "https://larkenquest.example.net/");
    bridge->OpenRate();
    EXPECT_EQ(lq::LastOpenedURL(), "https://larkenquest.example.net/");
    bridge->Youtube();
    EXPECT_TRUE(lq::LastOpenedURL().ends_with("/videos")) << lq::LastOpenedURL();
    bridge->MoreGame();
    EXPECT_TRUE(lq::LastOpenedURL().ends_with("/policy")) << lq::LastOpenedURL();
    bridge->OpenInstagram();
    bridge->OpenSocialPage();
    bridge->Twitter();
    // OpenRate ran twice and the five other links once each, which makes seven.
    EXPECT_EQ(lq::OpenedURLCount(), 7);

    // The homepage set above is still in force, so this also shows that a store link takes
    // precedence over it for rating.
    lq::Settings::Set("links.store", "https://store.example/app?id=com.kestrow.larkenquest3");
    lq::Settings::Set("links.twitter", "https://social.example/kestrow");
    bridge->OpenRate();
    EXPECT_EQ(lq::LastOpenedURL(), "https://store.example/app?id=com.kestrow.larkenquest3");
    bridge->Twitter();
    EXPECT_EQ(lq::LastOpenedURL(), "https://social.example/kestrow");

    // A setting that is not a web address opens nothing.
    lq::Settings::Set("links.policy", "file:///etc/passwd");
    bridge->MoreGame();
    // The two opens after the seventh make nine; the refused file address adds none and leaves an
    // error in the log instead.
    EXPECT_EQ(lq::OpenedURLCount(), 9);
    EXPECT_FALSE(log.Errors().empty());
}

} // namespace
