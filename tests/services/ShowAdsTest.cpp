/*
 * Checks how ads are paced and how ad events get back to the game. A request through the bridge is
 * queued and runs in the next frame, where an interstitial shows only if timerad seconds have
 * passed since the reference time timecallshowinter and one is loaded. An interstitial close, a
 * rewarded request and a reward each move that reference to now. ShowAdsTest uses the simulated
 * local network with its own timing, while ShowAdsScriptedTest uses a hand-driven network that
 * reports events from another thread.
 */
#include "ServicesFixture.h"

#include "platform/services/AdNetwork.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"

namespace {

using lq::AdOverlay;
using lq::GlobalVariable;
using lq::RewardedOutcome;
using lqtest::kDt;

// The service object of the main scene: the ad component and the bridge on one object, as made at
// the start of a run (game time 0).
class ShowAdsTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        auto* go = new lq::GameObject("Services");
        showAds = go->AddComponent<lq::ShowAds>();
        bridge = go->AddComponent<lq::Bridge>();
        Step(); // Start: subscribe, first interstitial load (ready 1 s later), banner load
    }
    // The instance is static and would otherwise carry over into the next test.
    void TearDown() override { lq::ShowAds::mInstance.reset(); }

    /// Asks for an interstitial through the bridge; the pacing step runs in the next frame.
    /// Returns whether that frame showed one.
    bool RequestShows() {
        const int before = ads.InterstitialsShown();
        bridge->ShowInterstitial(lq::InterstitialPosition::ShowWinPopup);
        Step();
        return ads.InterstitialsShown() > before;
    }
    /// The player closes the interstitial on show; the close reaches the game next frame.
    void CloseInterstitial() {
        // A failed ASSERT returns from this helper only, not from the calling test, and it needs
        // the helper to return void.
        ASSERT_EQ(ads.Overlay().kind, AdOverlay::Kind::Interstitial);
        ASSERT_TRUE(ads.CloseOverlay());
        Step();
    }

    lq::ShowAds* showAds = nullptr;
    lq::Bridge* bridge = nullptr;
};

TEST_F(ShowAdsTest, FirstInterstitialWaitsTimeradAfterStart) {
    // The fixture sets timerad to 15, so a request at 10 s is refused although the first load
    // finished at about 1 s. By 16 s both conditions hold.
    AdvanceTo(10);
    EXPECT_FALSE(RequestShows()) << "10 s after start is inside the first quiet period";
    EXPECT_TRUE(ads.IsInterstitialReady()) << "a dropped request is not deferred and loads nothing";
    AdvanceTo(16);
    EXPECT_TRUE(RequestShows());
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::Interstitial);
}

TEST_F(ShowAdsTest, CloseStartsANewQuietPeriodThatEndsAtExactlyTimerad) {
    AdvanceTo(16);
    ASSERT_TRUE(RequestShows());
    CloseInterstitial();
    EXPECT_NEAR(showAds->timecallshowinter, lq::Time::time(), 1e-4) << "the close resets the pacing clock";

    // Frames counted from the one that handled the close; a request runs in the frame after it.
    int frame = 0;
    // RequestShows steps one frame itself, so this stops at frame n - 1. From 61, n = 300 steps
    // 238 frames to 299, and the request runs in frame 300, which is 5 s at 60 frames a second.
    auto requestShowsAtFrame = [&](int n) {
        Step(n - 1 - frame);
        frame = n;
        return RequestShows();
    };
    // One frame more than the one-second load time of the quick ad settings.
    Step(61);
    frame = 61;
    EXPECT_TRUE(ads.IsInterstitialReady()) << "the close handler loads the next interstitial";
    EXPECT_FALSE(requestShowsAtFrame(300)) << "5 s after the close";
    EXPECT_FALSE(requestShowsAtFrame(899)) << "one frame short of 15 s";
    // 900 frames are exactly 15 s, so the interval check has to let equality through.
    EXPECT_TRUE(requestShowsAtFrame(900)) << "exactly timerad after the close proceeds";
}

TEST_F(ShowAdsTest, NotReadyRequestLoadsWithoutRestartingTheInterval) {
    ads.ScriptNextInterstitial(false); // the start-up load comes back empty
    // The refused request at 16 s starts a one-second load, ready by 17.1 s. Had it also moved the
    // reference time, the request at 17.1 s would fall inside a new 15 s period.
    AdvanceTo(16);
    ASSERT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(RequestShows()) << "nothing ready: nothing shown";
    AdvanceTo(17.1);
    ASSERT_TRUE(ads.IsInterstitialReady()) << "the request asked for a load";
    EXPECT_TRUE(RequestShows()) << "the failed request did not start a new quiet period";
}

TEST_F(ShowAdsTest, RewardedRequestAndRewardEachStartAQuietPeriod) {
    AdvanceTo(20);
    int rewards = 0;
    bridge->ShowReward([&] { ++rewards; });
    Step();
    EXPECT_NEAR(showAds->timecallshowinter, lq::Time::time(), 1e-4);
    ASSERT_EQ(ads.Overlay().kind, AdOverlay::Kind::Rewarded);
    AdvanceTo(25.1); // the five-second video rewards
    ASSERT_EQ(rewards, 1);
    // Read after the reward, which moved the reference from about 20 s to about 25 s;
    // interstitials therefore open again at about 40 s.
    const float rewardedAt = showAds->timecallshowinter;
    EXPECT_GT(rewardedAt, 24.9f);
    ASSERT_TRUE(ads.CloseOverlay());
    AdvanceTo(34.9); // more than 15 s after the request, less than 15 s after the reward
    EXPECT_FALSE(RequestShows());
    AdvanceTo(rewardedAt + 15.05);
    EXPECT_TRUE(RequestShows());
}

TEST_F(ShowAdsTest, AbandonedRewardedVideoStillBlocksForTimeradAfterTheRequest) {
    AdvanceTo(20);
    bool rewarded = false;
    ads.ScriptNextRewarded(RewardedOutcome::Close); // the player leaves half-way
    bridge->ShowReward([&] { rewarded = true; });
    Step();
    // Read after the Step, because the queued request sets the reference time only when that frame
    // runs it.
    const float requestedAt = showAds->timecallshowinter;
    AdvanceTo(30);
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::None);
    EXPECT_FALSE(rewarded);
    EXPECT_FALSE(RequestShows());
    AdvanceTo(requestedAt + 15.05);
    EXPECT_TRUE(RequestShows());
    EXPECT_FALSE(rewarded);
}

TEST_F(ShowAdsTest, FailedRewardedVideoRunsNothing) {
    bool rewarded = false;
    ads.ScriptNextRewarded(RewardedOutcome::Fail);
    bridge->ShowReward([&] { rewarded = true; });
    // Eight seconds outlast the five-second video, so a late reward would still be caught.
    Step(60 * 8);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(ads.RewardsGranted(), 0);
}

TEST_F(ShowAdsTest, TimeradZeroShowsEveryReadyInterstitial) {
    GlobalVariable::timerad = 0;
    // With no interval, only loading holds a show back; 1.1 s covers the one-second load, here and
    // after the close.
    AdvanceTo(1.1);
    EXPECT_TRUE(RequestShows());
    CloseInterstitial();
    AdvanceTo(lq::Time::timeAsDouble() + 1.1);
    EXPECT_TRUE(RequestShows()) << "right after the close, once the next one has loaded";
}

TEST_F(ShowAdsTest, NegativeReferenceTimeSkipsTheCheckUntilTheNextReset) {
    AdvanceTo(2);
    // A negative reference switches the interval check off. The close then writes the current time
    // over it, so 2 s later the normal 15 s apply again.
    showAds->settimeshowad(-1);
    EXPECT_TRUE(RequestShows()) << "2 s after start, interval check off";
    CloseInterstitial();
    AdvanceTo(lq::Time::timeAsDouble() + 2);
    EXPECT_FALSE(RequestShows()) << "the close restored the interval";
}

TEST_F(ShowAdsTest, SecondShowAdsDestroysItselfAndLeavesTheSocialSdkAlone) {
    EXPECT_EQ(social.InitCalls(), 1) << "the first one initialised the social SDK";
    auto* other = new lq::GameObject("Later scene services");
    // Tells destruction apart from a dangling pointer. The call counts below show that the
    // duplicate stopped before touching the social SDK.
    lq::Ref<lq::GameObject> otherRef(other);
    other->AddComponent<lq::ShowAds>();
    Step();
    EXPECT_FALSE(otherRef) << "the duplicate removed its object";
    EXPECT_EQ(social.InitCalls(), 1);
    EXPECT_EQ(social.ActivateCalls(), 0);
    EXPECT_EQ(lq::ShowAds::Instance(), showAds);
    AdvanceTo(16);
    EXPECT_TRUE(RequestShows()) << "the first one keeps serving";
}

TEST_F(ShowAdsTest, BannerLoadsAtTheBottomAndFollowsShowAndHide) {
    lq::BannerState b = ads.Banner();
    EXPECT_TRUE(b.loaded);
    EXPECT_EQ(b.size, lq::BannerSize::Smart);
    EXPECT_EQ(b.position, lq::BannerPosition::Bottom);
    EXPECT_FALSE(b.displayed);
    // No Step is needed here: unlike interstitials and rewarded videos, the banner calls act at
    // once.
    bridge->ShowBanner();
    EXPECT_TRUE(ads.Banner().displayed);
    bridge->HideBanner();
    EXPECT_FALSE(ads.Banner().displayed);
}

TEST_F(ShowAdsTest, PauseReachesTheNetwork) {
    ads.ScriptNextInterstitial(false);
    AdvanceTo(16);
    ASSERT_FALSE(RequestShows()); // starts a one-second load
    scene->SendApplicationPause(true);
    // Two seconds of frames are twice the load time, so only the pause can keep the ad from being
    // ready. After resuming, 70 frames are enough for a full load.
    Step(120);
    EXPECT_FALSE(ads.IsInterstitialReady()) << "nothing advances while paused";
    scene->SendApplicationPause(false);
    Step(70);
    EXPECT_TRUE(ads.IsInterstitialReady());
}

// A network the test drives by hand: it records the calls and reports events from a thread of its
// own, the way an SDK does.
class ScriptedNetwork : public lq::AdNetwork {
  public:
    // The id is the handler's position plus one, so the first subscriber gets 1.
    int Subscribe(lq::AdEvent event, lq::AdEventHandler handler) override {
        std::lock_guard lock(mutex_);
        handlers_.push_back({event, std::move(handler)});
        return int(handlers_.size());
    }
    void Unsubscribe(int id) override {
        std::lock_guard lock(mutex_);
        // The slot is emptied but not erased; erasing would shift later handlers and make their
        // ids point at the wrong slot.
        handlers_[size_t(id - 1)].second = nullptr;
    }
    void LoadInterstitial() override { ++loads; }
    bool IsInterstitialReady() override { return ready; }
    void ShowInterstitial() override { ++interstitialsShown; }
    void LoadBanner(lq::BannerSize, lq::BannerPosition) override {}
    void DisplayBanner() override {}
    void HideBanner() override {}
    void ShowRewardedVideo(const std::string&) override { ++rewardedShown; }
    // Answers false on purpose: a rewarded video that still shows proves that availability was not
    // asked for.
    bool IsRewardedVideoAvailable() override { return false; }
    void OnApplicationPause(bool) override {}

    /// Reports `event` from another thread and returns once it has been delivered.
    void Report(lq::AdEvent event) {
        std::thread([&] {
            // Handlers are copied under the lock and called after it is released. The mutex is not
            // recursive, so a handler that subscribed or unsubscribed while it was held would
            // deadlock.
            std::vector<lq::AdEventHandler> run;
            {
                std::lock_guard lock(mutex_);
                for (auto& [e, h] : handlers_)
                    if (e == event && h) run.push_back(h);
            }
            lq::AdEventArgs args;
            args.event = event;
            for (auto& h : run)
                h(args);
        }).join();
    }

    int Subscribers() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [e, h] : handlers_)
            n += h != nullptr;
        return n;
    }

    // With an ad constantly ready, the interval is all that can stop an interstitial.
    bool ready = true;
    int loads = 0, interstitialsShown = 0, rewardedShown = 0;

  private:
    std::mutex mutex_;
    std::vector<std::pair<lq::AdEvent, lq::AdEventHandler>> handlers_;
};

class ShowAdsScriptedTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        lq::Services s = lq::Services::Current();
        // Installed before ShowAds is added, so that its start subscribes to this network and not
        // to the local one.
        s.ads = &net;
        s.localAds = nullptr;
        lq::Services::Install(s);
        auto* go = new lq::GameObject("Services");
        showAds = go->AddComponent<lq::ShowAds>();
        bridge = go->AddComponent<lq::Bridge>();
        Step();
    }
    void TearDown() override {
        // The network is a member of this class and would be gone before the base destructor
        // resets the scene.
        scene.reset(); // unsubscribes before the network goes
        lq::ShowAds::mInstance.reset();
    }
    ScriptedNetwork net;
    lq::ShowAds* showAds = nullptr;
    lq::Bridge* bridge = nullptr;
};

TEST_F(ShowAdsScriptedTest, StartLoadsAnInterstitialAndRewardDeliveryGoesThroughBothQueues) {
    EXPECT_EQ(net.loads, 1);
    int runs = 0;
    bridge->ShowReward([&] { ++runs; });
    EXPECT_EQ(net.rewardedShown, 0) << "the rewarded step runs from the queue";
    Step();
    EXPECT_EQ(net.rewardedShown, 1) << "shown without asking about availability";
    // The event arrives on the network's thread and only queues work. Two frames are then allowed
    // for it to pass from the ad component to the bridge and run the callback.
    net.Report(lq::AdEvent::RewardedVideoRewarded);
    EXPECT_EQ(runs, 0) << "nothing runs on the SDK's thread";
    Step(2);
    EXPECT_EQ(runs, 1);
}

TEST_F(ShowAdsScriptedTest, RewardReportedTwiceRunsTheCallbackTwice) {
    int runs = 0;
    bridge->ShowReward([&] { ++runs; });
    Step();
    // The stored callback is kept after it runs, so a second report without a new request runs it
    // again.
    net.Report(lq::AdEvent::RewardedVideoRewarded);
    net.Report(lq::AdEvent::RewardedVideoRewarded);
    Step(2);
    EXPECT_EQ(runs, 2);
}

TEST_F(ShowAdsScriptedTest, TwoRequestsBeforeARewardRunOnlyTheLaterCallback) {
    int first = 0, second = 0;
    bridge->ShowReward([&] { ++first; });
    // There is one callback slot, and the second request overwrites the first before a reward
    // arrives.
    bridge->ShowReward([&] { ++second; });
    Step();
    EXPECT_EQ(net.rewardedShown, 2) << "both requests ask the SDK";
    net.Report(lq::AdEvent::RewardedVideoRewarded);
    Step(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(ShowAdsScriptedTest, OnlyTheRewardAndTheInterstitialCloseDoAnything) {
    // Sixteen seconds pass the 15 s interval, so an event that wrongly asked for an interstitial
    // would show one and not be hidden by pacing.
    Step(60 * 16);
    const int loads = net.loads;
    // Relies on the event values running from 0 to kAdEventCount - 1 without gaps.
    for (int e = 0; e < lq::kAdEventCount; ++e) {
        auto event = lq::AdEvent(e);
        if (event == lq::AdEvent::RewardedVideoRewarded || event == lq::AdEvent::InterstitialClosed) continue;
        net.Report(event);
    }
    Step();
    EXPECT_EQ(net.loads, loads);
    EXPECT_EQ(net.interstitialsShown, 0);
    net.Report(lq::AdEvent::InterstitialClosed);
    Step();
    EXPECT_EQ(net.loads, loads + 1) << "a close asks for the next interstitial";
    EXPECT_NEAR(showAds->timecallshowinter, lq::Time::time(), 1e-4);
}

TEST_F(ShowAdsScriptedTest, EventsAfterTheComponentIsGoneAreIgnored) {
    scene->Destroy(showAds->gameObject());
    // The component is gone after this frame and must have removed its handlers by then; a handler
    // left behind would be called on a destroyed object.
    Step();
    EXPECT_EQ(net.Subscribers(), 0) << "a handler outlives its component";
    const int loads = net.loads;
    net.Report(lq::AdEvent::RewardedVideoRewarded); // unsubscribed: reaches nothing
    net.Report(lq::AdEvent::InterstitialClosed);
    Step();
    EXPECT_EQ(net.loads, loads) << "a close reached the destroyed component";
}

} // namespace
