#pragma once
#include <functional>
#include <string>

namespace lq {

/// The ad-mediation SDK's events, in the order the ad component subscribes to them.
enum class AdEvent {
    RewardedVideoOpened,
    RewardedVideoClicked, ///< placement
    RewardedVideoClosed,
    RewardedVideoAvailabilityChanged, ///< available
    RewardedVideoStarted,
    RewardedVideoEnded,
    RewardedVideoRewarded,   ///< placement
    RewardedVideoShowFailed, ///< error
    InterstitialReady,
    InterstitialLoadFailed, ///< error
    InterstitialShowSucceeded,
    InterstitialShowFailed, ///< error
    InterstitialClicked,
    InterstitialOpened,
    InterstitialClosed,
};
constexpr int kAdEventCount = 15;
const char* AdEventName(AdEvent event);

struct AdPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

/// Error codes the local network reports.
enum AdErrorCode : int {
    kAdNoFill = 509,
    kAdNotReady = 510,
    kAdAnotherShowing = 511,
    kAdNoRewardedVideo = 520,
};

/// What a callback receives; only the members its event names are meaningful.
struct AdEventArgs {
    AdEvent event = AdEvent::InterstitialReady;
    AdPlacement placement;
    AdError error;
    bool available = false;
};
using AdEventHandler = std::function<void(const AdEventArgs&)>;

enum class BannerSize { Banner, Large, Rectangle, Smart };
enum class BannerPosition { Top, Bottom };

/// The ad-mediation SDK as the game sees it. Calls may come from any thread. Events arrive on the
/// SDK's own worker thread, never on the caller's: handlers must hand game work to the main thread.
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;

    /// Adds a handler for one event; handlers of an event run in the order they were added.
    /// Returns an id for Unsubscribe.
    virtual int Subscribe(AdEvent event, AdEventHandler handler) = 0;
    /// After it returns (from a thread other than the event thread) the handler never runs again.
    virtual void Unsubscribe(int id) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    /// Shows a rewarded video without asking about availability first; when none can be shown the
    /// network reports RewardedVideoShowFailed.
    virtual void ShowRewardedVideo(const std::string& placement = "") = 0;
    virtual bool IsRewardedVideoAvailable() = 0;

    virtual void OnApplicationPause(bool paused) = 0;
    /// Sets up whatever the network draws in the game's window for the current scene (call once the
    /// scene is there; again for a new scene). SDKs that draw their own screens do nothing.
    virtual void AttachToScene() {}
};

} // namespace lq
