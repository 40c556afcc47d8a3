/*
 * Checks a local ad network whose clock the tests drive with Advance, so latencies, video lengths
 * and close delays pass without real waiting. A test sets up a Config, loads or shows ads, plays
 * frames, and compares the network's state and the events it sent with what is expected. Events
 * arrive on the network's own event thread, so a test calls Flush before it reads what the
 * Recorder collected. Outcomes are steered by the fill rate and seed, by settings, or by scripts
 * that apply to the next ad.
 */
#include "platform/services/LocalAdNetwork.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace lq {
// Readable failure messages for event lists.
inline void PrintTo(AdEvent e, std::ostream* os) {
    *os << AdEventName(e);
}
} // namespace lq

namespace {

using lq::AdEvent;
using lq::AdOverlay;
using lq::LocalAdNetwork;
using lq::RewardedOutcome;

// One frame of driven time in seconds; 60 of them make up the 1 s latency that Quick() sets.
constexpr double kFrame = 1.0 / 60.0;

// Subscribes to every event and keeps what arrived, with the thread it arrived on.
struct Recorder {
    struct Entry {
        lq::AdEventArgs args;
        std::thread::id thread;
    };
    explicit Recorder(lq::AdNetwork& ads) {
        // Event values are taken to run from 0 to kAdEventCount - 1, with one subscription for
        // each. The handlers capture this, so the recorder has to stay at its address and exist
        // for as long as events can arrive.
        for (int e = 0; e < lq::kAdEventCount; ++e)
            ids.push_back(ads.Subscribe(AdEvent(e), [this](const lq::AdEventArgs& a) {
                // Handlers run on the event thread while the test thread may be reading, so all
                // access to entries takes this lock.
                std::lock_guard lock(mutex);
                entries.push_back({a, std::this_thread::get_id()});
            }));
    }
    std::vector<AdEvent> Events() {
        std::lock_guard lock(mutex);
        std::vector<AdEvent> out;
        // Availability changes are left out, so the expected lists hold only what the loads and
        // shows caused. A test that cares about them reads All() instead.
        for (auto& e : entries)
            if (e.args.event != AdEvent::RewardedVideoAvailabilityChanged) out.push_back(e.args.event);
        return out;
    }
    std::vector<Entry> All() {
        std::lock_guard lock(mutex);
        return entries;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }
    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<int> ids;
};

// Base configuration for the tests: a load takes 1 s and fills with certainty, and a video lasts 5
// s. Tests change single fields of the copy they get.
LocalAdNetwork::Config Quick() {
    LocalAdNetwork::Config c;
    c.interstitialLatency = 1.0;
    c.fill = 1.0;
    c.videoLength = 5.0;
    return c;
}

// Runs frames of 1/60 s for `seconds` of driven time.
void Play(LocalAdNetwork& ads, double seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a product that lands just below a whole
    // number loses no frame: 4.9 s gives int(294.5) = 294 frames, and 0.1 s gives 6.
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i)
        ads.Advance(kFrame);
}

TEST(LocalAdNetwork, InterstitialLoadsAfterItsLatencyOnTheDrivenClockAndReportsOnTheEventThread) {
    LocalAdNetwork ads(Quick());
    Recorder rec(ads);
    ads.LoadInterstitial();
    // 59 frames are about 0.983 s, one frame short of the latency; the single Advance after the
    // check completes the second.
    for (int i = 0; i < 59; ++i)
        ads.Advance(kFrame);
    EXPECT_FALSE(ads.IsInterstitialReady()) << "59 frames are less than the 1 s latency";
    ads.Advance(kFrame);
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_NEAR(ads.Now(), 1.0, 1e-9);

    ads.ShowInterstitial();
    EXPECT_FALSE(ads.IsInterstitialReady()) << "a shown interstitial is used up";
    AdOverlay o = ads.Overlay();
    EXPECT_EQ(o.kind, AdOverlay::Kind::Interstitial);
    EXPECT_TRUE(o.closeable);
    EXPECT_TRUE(ads.CloseOverlay());
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::None);
    // Waits for the event thread to deliver what is queued; without it the list compared next
    // could still be short.
    ads.Flush();

    EXPECT_EQ(rec.Events(),
              (std::vector<AdEvent>{AdEvent::InterstitialReady, AdEvent::InterstitialOpened,
                                    AdEvent::InterstitialShowSucceeded, AdEvent::InterstitialClosed}));
    // The unfiltered list is needed here, because the availability event that comes first is
    // dropped by Events().
    auto all = rec.All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().args.event, AdEvent::RewardedVideoAvailabilityChanged);
    EXPECT_TRUE(all.front().args.available);
    for (auto& e : all) {
        EXPECT_NE(e.thread, std::this_thread::get_id()) << lq::AdEventName(e.args.event);
        EXPECT_EQ(e.thread, ads.EventThread());
    }
    EXPECT_EQ(ads.InterstitialsShown(), 1);
}

TEST(LocalAdNetwork, RewardComesOnlyWhenTheVideoIsWatchedToTheEnd) {
    LocalAdNetwork ads(Quick());
    Recorder rec(ads);
    ads.Advance(0);
    ads.ShowRewardedVideo("hint");
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::Rewarded);
    EXPECT_FLOAT_EQ(ads.Overlay().secondsLeft, 5.0f);
    // 294 frames bring the video to 4.9 s of its 5 s, so it has started but neither ended nor
    // earned a reward.
    Play(ads, 4.9);
    ads.Flush();
    EXPECT_EQ(rec.Events(),
              (std::vector<AdEvent>{AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted}));
    EXPECT_NEAR(ads.Overlay().secondsLeft, 0.1, 1e-4);
    EXPECT_EQ(ads.RewardsGranted(), 0);

    // Six more frames make 300 in all, exactly 5 s, and the reward is due on the last of them.
    Play(ads, 0.1);
    EXPECT_EQ(ads.RewardsGranted(), 1);
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::Rewarded)
        << "the finished video waits for its close control";
    EXPECT_EQ(ads.Overlay().secondsLeft, 0.0f);
    // The finished video stays open for 3 s more, to show that further frames do not grant the
    // reward again.
    Play(ads, 3);
    EXPECT_EQ(ads.RewardsGranted(), 1) << "one reward per video";
    EXPECT_TRUE(ads.CloseOverlay());
    ads.Flush();
    EXPECT_EQ(rec.Events(), (std::vector<AdEvent>{AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted,
                                                  AdEvent::RewardedVideoEnded, AdEvent::RewardedVideoRewarded,
                                                  AdEvent::RewardedVideoClosed}));
    for (auto& e : rec.All())
        if (e.args.event == AdEvent::RewardedVideoRewarded) {
            EXPECT_EQ(e.args.placement.name, "hint");
        }
    EXPECT_EQ(ads.RewardedShown(), 1);
}

TEST(LocalAdNetwork, ClosingEarlyGivesNoReward) {
    LocalAdNetwork ads(Quick());
    Recorder rec(ads);
    ads.ShowRewardedVideo();
    // Stops at 4.5 s, with half a second of the video left.
    Play(ads, 4.5);
    EXPECT_TRUE(ads.Overlay().closeable);
    EXPECT_TRUE(ads.CloseOverlay());
    // Runs far past the point where the video would have ended, so a reward still pending after
    // the close would show up here.
    Play(ads, 5);
    ads.Flush();
    EXPECT_EQ(rec.Events(), (std::vector<AdEvent>{AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted,
                                                  AdEvent::RewardedVideoClosed}));
    EXPECT_EQ(ads.RewardsGranted(), 0);
}

TEST(LocalAdNetwork, RewardedOutcomesCanBeInjected) {
    // One way for a rewarded video to end: the setting and script that cause it, the events
    // expected in order, and the number of rewards.
    struct Case {
        const char* name;
        bool rewardFailSetting;
        const char* script; // nullptr: no script
        std::vector<AdEvent> events;
        int rewards;
    };
    const std::vector<AdEvent> watched = {AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted,
                                          AdEvent::RewardedVideoEnded, AdEvent::RewardedVideoRewarded,
                                          AdEvent::RewardedVideoClosed};
    const std::vector<AdEvent> failed = {AdEvent::RewardedVideoShowFailed};
    const std::vector<AdEvent> closedEarly = {AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoStarted,
                                              AdEvent::RewardedVideoClosed};
    // The last case has both a failing setting and a script, and the script wins. Its mixed
    // capitals also show that scripts are matched without regard to case.
    Case cases[] = {
        {"setting fails every video", true, nullptr, failed, 0},
        {"scripted fail", false, "next rewarded ends with fail", failed, 0},
        {"scripted close gives up half-way", false, "next rewarded ends with close", closedEarly, 0},
        {"scripted watch beats the failing setting", true, "Next Rewarded ends with WATCH", watched, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cfg = Quick();
        cfg.rewardFail = c.rewardFailSetting;
        // The overlay closes by itself, so no case calls CloseOverlay, and the overlay kind must
        // be None at the end of each.
        cfg.autoClose = true;
        LocalAdNetwork ads(cfg);
        ads.Advance(0);
        Recorder rec(ads);
        if (c.script) {
            EXPECT_TRUE(ads.Script(c.script));
        }
        ads.ShowRewardedVideo();
        // 6 s covers the whole 5 s video as well as the scripted close half-way through it.
        Play(ads, 6);
        ads.Flush();
        EXPECT_EQ(rec.Events(), c.events);
        EXPECT_EQ(ads.RewardsGranted(), c.rewards);
        EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::None);
        for (auto& e : rec.All())
            if (e.args.event == AdEvent::RewardedVideoShowFailed) {
                EXPECT_EQ(e.args.error.code, lq::kAdNoRewardedVideo);
            }
    }
}

TEST(LocalAdNetwork, ScriptsAreOneShot) {
    auto cfg = Quick();
    cfg.autoClose = true;
    LocalAdNetwork ads(cfg);
    ads.ScriptNextRewarded(RewardedOutcome::Fail);
    ads.ShowRewardedVideo();
    // A show that fails is not counted as shown.
    EXPECT_EQ(ads.RewardedShown(), 0);
    ads.ShowRewardedVideo();
    Play(ads, 5.1);
    EXPECT_EQ(ads.RewardsGranted(), 1) << "the second video plays normally";

    // Scripted before the load, so this load comes to nothing even though the fill rate is 1 and
    // the full latency passes.
    ads.Script("next interstitial notready");
    ads.LoadInterstitial();
    Play(ads, 1);
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.LoadInterstitial();
    Play(ads, 1);
    EXPECT_TRUE(ads.IsInterstitialReady()) << "only the next load was scripted to fail";

    // An unknown outcome or an unknown sentence is refused with false.
    EXPECT_FALSE(ads.Script("next rewarded ends with maybe"));
    EXPECT_FALSE(ads.Script("show me an ad"));
}

TEST(LocalAdNetwork, ScriptedReadyInterstitialIsReadyAtOnceAndNotReadyDropsIt) {
    LocalAdNetwork ads(Quick());
    Recorder rec(ads);
    EXPECT_TRUE(ads.Script("next interstitial ready"));
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.Script("next interstitial notready"));
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.ShowInterstitial();
    ads.Flush();
    auto all = rec.All();
    // All() would include availability events too, so a size of 2 also shows that none was sent
    // here, where Advance is never called. Dropping the ready ad sends no event of its own.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].args.event, AdEvent::InterstitialReady);
    EXPECT_EQ(all[1].args.event, AdEvent::InterstitialShowFailed);
    EXPECT_EQ(all[1].args.error.code, lq::kAdNotReady);
}

TEST(LocalAdNetwork, FillRateDrawsAreSeededAndDeterministic) {
    // Makes 40 loads and returns one character for each, R for filled and - for not, so that whole
    // runs can be compared as strings.
    auto outcomes = [](double fill, std::uint32_t seed) {
        auto cfg = Quick();
        cfg.fill = fill;
        cfg.seed = seed;
        // With no latency, a single frame is enough to settle each load.
        cfg.interstitialLatency = 0;
        LocalAdNetwork ads(cfg);
        std::string out;
        for (int i = 0; i < 40; ++i) {
            ads.LoadInterstitial();
            ads.Advance(kFrame);
            out += ads.IsInterstitialReady() ? 'R' : '-';
            // A ready ad is used up before the next load; otherwise it would still be ready on the
            // next turn and count as another fill.
            if (ads.IsInterstitialReady()) {
                ads.ShowInterstitial();
                ads.CloseOverlay();
            }
        }
        return out;
    };
    EXPECT_EQ(outcomes(1.0, 1), std::string(40, 'R'));
    EXPECT_EQ(outcomes(0.0, 1), std::string(40, '-'));
    // The same seed must give the same string twice, and at a fill of 0.5 the string must hold
    // both outcomes, so the draws really vary.
    std::string half = outcomes(0.5, 7);
    EXPECT_EQ(half, outcomes(0.5, 7));
    EXPECT_NE(half.find('R'), std::string::npos);
    EXPECT_NE(half.find('-'), std::string::npos);

    auto cfg = Quick();
    cfg.fill = 0;
    LocalAdNetwork ads(cfg);
    Recorder rec(ads);
    ads.LoadInterstitial();
    Play(ads, 1);
    ads.Flush();
    ASSERT_EQ(rec.Events(), std::vector<AdEvent>{AdEvent::InterstitialLoadFailed});
    // With a fill of 0 the load still takes its latency, then fails with the no-fill code as its
    // last event.
    EXPECT_EQ(rec.All().back().args.error.code, lq::kAdNoFill);
}

TEST(LocalAdNetwork, OverlaysDoNotStackAndTheCloseControlWaitsForItsDelay) {
    auto cfg = Quick();
    cfg.interstitialCloseAfter = 2;
    LocalAdNetwork ads(cfg);
    Recorder rec(ads);
    // Makes an interstitial ready at once, so no frames have to pass before it is shown.
    ads.ScriptNextInterstitial(true);
    ads.ShowInterstitial();
    // Both this and the second interstitial are asked for while the first is still open. Each must
    // fail with its own event and leave the open overlay alone.
    ads.ShowRewardedVideo();
    ads.ScriptNextInterstitial(true);
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.CloseOverlay());
    // 90 frames leave 0.5 s of the 2 s close delay; for this overlay secondsLeft counts down to
    // the close control. The 30 frames played after the refused close use up the rest.
    Play(ads, 1.5);
    EXPECT_FALSE(ads.Overlay().closeable);
    EXPECT_NEAR(ads.Overlay().secondsLeft, 0.5, 1e-4);
    EXPECT_FALSE(ads.CloseOverlay());
    Play(ads, 0.5);
    EXPECT_TRUE(ads.CloseOverlay());
    ads.Flush();
    EXPECT_EQ(rec.Events(),
              (std::vector<AdEvent>{AdEvent::InterstitialReady, AdEvent::InterstitialOpened,
                                    AdEvent::InterstitialShowSucceeded, AdEvent::RewardedVideoShowFailed,
                                    AdEvent::InterstitialReady, AdEvent::InterstitialShowFailed,
                                    AdEvent::InterstitialClosed}));
    EXPECT_EQ(ads.InterstitialsShown(), 1);
}

TEST(LocalAdNetwork, PauseStopsTheClock) {
    LocalAdNetwork ads(Quick());
    ads.LoadInterstitial();
    ads.OnApplicationPause(true);
    // Twice the latency is played while paused and must not count. After resuming, a full second
    // brings the ad in.
    Play(ads, 2);
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.OnApplicationPause(false);
    Play(ads, 1);
    EXPECT_TRUE(ads.IsInterstitialReady());
}

TEST(LocalAdNetwork, BannerShowsOnlyWhenDisplayedAndLoaded) {
    LocalAdNetwork ads(Quick());
    ads.DisplayBanner();
    EXPECT_FALSE(ads.Banner().displayed) << "nothing loaded yet";
    ads.LoadBanner(lq::BannerSize::Smart, lq::BannerPosition::Bottom);
    EXPECT_TRUE(ads.Banner().displayed) << "the earlier display request holds";
    EXPECT_EQ(ads.Banner().position, lq::BannerPosition::Bottom);
    ads.HideBanner();
    EXPECT_FALSE(ads.Banner().displayed);
    ads.LoadBanner(lq::BannerSize::Smart, lq::BannerPosition::Bottom);
    EXPECT_FALSE(ads.Banner().displayed) << "reloading does not show a hidden banner";
}

TEST(LocalAdNetwork, HandlersMayCallBackIntoTheNetworkAndUnsubscribeStopsDelivery) {
    LocalAdNetwork ads(Quick());
    // As the game does: an interstitial close asks for the next load, from the event thread.
    ads.Subscribe(AdEvent::InterstitialClosed, [&](const lq::AdEventArgs&) {
        ads.LoadInterstitial();
        ads.Flush(); // on the event thread this must return at once, not deadlock
    });
    // Counted on the event thread and read here only after a Flush, when the queued handlers have
    // run.
    int readies = 0;
    int id = ads.Subscribe(AdEvent::InterstitialReady, [&](const lq::AdEventArgs&) { ++readies; });
    ads.ScriptNextInterstitial(true);
    ads.ShowInterstitial();
    ads.CloseOverlay();
    // Waits until the close handler has asked for the next load, so the second of frames that
    // follows covers that load's latency.
    ads.Flush();
    Play(ads, 1);
    ads.Flush();
    EXPECT_TRUE(ads.IsInterstitialReady());
    // One ready event came from the script and one from the load started by the close handler.
    EXPECT_EQ(readies, 2);
    ads.Unsubscribe(id);
    ads.ShowInterstitial();
    ads.CloseOverlay();
    ads.Flush();
    Play(ads, 1);
    ads.Flush();
    // The second close started another load as before, but the removed handler no longer counts
    // its ready event.
    EXPECT_EQ(readies, 2);
}

TEST(LocalAdNetwork, ConfigComesFromSettings) {
    // Settings are shared by the whole program, so they are cleared before and after, to keep
    // other tests' values out and these from leaking.
    lq::Settings::Clear();
    lq::Settings::Set("ads.interstitial.latency", "0.5");
    lq::Settings::Set("ads.fill", "3"); // clamped to 1
    lq::Settings::Set("ads.video.length", "2");
    lq::Settings::Set("ads.reward.fail", "yes");
    auto c = LocalAdNetwork::Config::FromSettings();
    EXPECT_DOUBLE_EQ(c.interstitialLatency, 0.5);
    EXPECT_DOUBLE_EQ(c.fill, 1.0);
    EXPECT_DOUBLE_EQ(c.videoLength, 2.0);
    EXPECT_TRUE(c.rewardFail);
    // A key that was not set keeps its default, here false.
    EXPECT_FALSE(c.autoClose);
    lq::Settings::Clear();
}

} // namespace
