#pragma once
#include "platform/services/AdNetwork.h"
#include "platform/services/WorkerThread.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace lq {

/// What the app draws over the game for the ad network: a full-screen interstitial or rewarded
/// video with a close control, or nothing. The banner is separate (BannerState).
struct AdOverlay {
    enum class Kind { None, Interstitial, Rewarded };
    Kind kind = Kind::None;
    /// Interstitial: seconds until the close control appears. Rewarded: seconds of video left.
    float secondsLeft = 0;
    /// Whether CloseOverlay() closes it now (a rewarded video can always be closed, early = no reward).
    bool closeable = false;
    std::string placement;
};

struct BannerState {
    bool loaded = false;
    bool displayed = false; ///< the app draws a strip at `position`
    BannerSize size = BannerSize::Smart;
    BannerPosition position = BannerPosition::Bottom;
};

/// How the next rewarded video ends, scripted by the headless driver or a test.
enum class RewardedOutcome { Watch, Close, Fail };

/// The desktop's stand-in for the ad-mediation SDK. Its clock is driven by the app (Advance once per
/// frame with the game's frame time), so loads and countdowns are deterministic; its events are
/// still delivered from its own worker thread, like a vendor SDK's.
class LocalAdNetwork final : public AdNetwork {
  public:
    struct Config {
        // A real network fills a fraction of the requests, after a few seconds: the defaults
        // give a player about one interstitial every few levels under the game's pacing.
        double interstitialLatency = 5.0;  ///< ads.interstitial.latency
        double interstitialCloseAfter = 0; ///< ads.interstitial.closeafter
        double fill = 0.25;                ///< ads.fill
        std::uint32_t seed = 1;            ///< ads.seed
        double videoLength = 5.0;          ///< ads.video.length
        bool rewardFail = false;           ///< ads.reward.fail
        bool autoClose = false;            ///< ads.autoclose
        static Config FromSettings();
    };

    LocalAdNetwork();
    explicit LocalAdNetwork(Config config);
    /// Delivers what is still queued, then stops the event thread.
    ~LocalAdNetwork() override;

    int Subscribe(AdEvent event, AdEventHandler handler) override;
    void Unsubscribe(int id) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void ShowRewardedVideo(const std::string& placement = "") override;
    bool IsRewardedVideoAvailable() override;
    void OnApplicationPause(bool paused) override;
    /// Adds the overlay that shows this network's ads in the window (AdOverlayView) to the scene.
    void AttachToScene() override;
    /// The last pause state the game passed on.
    bool AppPaused() const;

    /// Main thread, once per frame: advances loads and countdowns by `dt` seconds of game time
    /// (nothing advances while the app is paused).
    void Advance(double dt);
    /// The player pressed the overlay's close control. Returns whether an overlay closed.
    bool CloseOverlay();
    /// The player tapped the ad itself (reports the matching clicked event).
    void ClickOverlay();

    AdOverlay Overlay() const;
    BannerState Banner() const;
    /// Seconds of driven time so far.
    double Now() const;
    int InterstitialsShown() const;
    int RewardedShown() const;
    int RewardsGranted() const;

    /// One-shot overrides for the next load or video. `ready`: an interstitial is ready at once;
    /// not ready: any ready one is dropped and the next load fails.
    void ScriptNextInterstitial(bool ready);
    void ScriptNextRewarded(RewardedOutcome outcome);
    /// Text form for the headless driver: "next rewarded ends with watch|close|fail",
    /// "next interstitial ready|notready". Returns false (with an error line) for anything else.
    bool Script(const std::string& line);

    /// Blocks until every event posted so far has been delivered (tests, headless steps).
    void Flush();
    void WaitIdle() { Flush(); }
    /// The thread events are delivered on.
    std::thread::id EventThread() const { return events_.Id(); }

  private:
    enum class LoadState { Idle, Loading, Ready };
    void Post(AdEventArgs args);
    void Deliver(const AdEventArgs& args);
    AdPlacement PlacementFor(const std::string& name) const;
    void ResolveLoadLocked();
    void CloseLocked();

    Config config_;
    mutable std::mutex mutex_;
    std::mt19937 rng_;
    double now_ = 0;
    bool paused_ = false;
    bool announced_ = false;
    LoadState load_ = LoadState::Idle;
    double loadLeft_ = 0;
    std::optional<bool> scriptedInterstitial_;
    std::optional<RewardedOutcome> scriptedRewarded_;
    AdOverlay overlay_;
    RewardedOutcome showingOutcome_ = RewardedOutcome::Watch;
    double watched_ = 0;
    double closeLeft_ = 0;
    bool rewardedFinished_ = false;
    BannerState banner_;
    bool bannerWanted_ = false;
    int interstitialsShown_ = 0;
    int rewardedShown_ = 0;
    int rewardsGranted_ = 0;

    std::mutex handlersMutex_;
    std::mutex deliveryMutex_;
    int nextId_ = 1;
    std::map<int, std::pair<AdEvent, AdEventHandler>> handlers_;

    WorkerThread events_{"Ad network"}; // last: stops (and drains) before the handlers go away
};

} // namespace lq
