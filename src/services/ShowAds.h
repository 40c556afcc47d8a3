#pragma once
#include <memory>
#include <vector>

#include "gamecore/ActionQueue.h"
#include "gamecore/InterstitialPosition.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"

namespace lq {

class AdNetwork;

/// "LoadLevel", "NextButtonClick"…; "InterstitialPosition(N)" for a value outside the enumeration.
const char* InterstitialPositionName(InterstitialPosition p);

/// A reward event: a list of parameterless listeners.
struct RewardEvent {
    std::vector<Callback> listeners;
    void AddListener(Callback cb) { listeners.push_back(std::move(cb)); }
    void Invoke() const {
        for (auto& l : listeners)
            lq::Invoke(l);
    }
};

/// Owns the ad-mediation SDK on the game's side: interstitial pacing, rewarded videos with their
/// reward handed back on the main thread, the banner, the pause notification and the social SDK.
/// The SDK is Services::Current().ads; its events arrive on its own thread and only enqueue work
/// on ExecuteOnMainThread, which Update drains. Game code reaches it through Bridge.
class ShowAds : public Component {
  public:
    static Ref<ShowAds> mInstance;
    /// mInstance, else the first ShowAds of the scene (then registered). Main thread.
    static ShowAds* Instance();

    /// Game-clock time (Time::time) from which the quiet period of GlobalVariable::timerad runs;
    /// negative switches the interval check off until the next reset.
    float timecallshowinter = 0;
    ActionQueue ExecuteOnMainThread;
    /// The event of the latest rewarded-video request; replaced by each request, never cleared.
    std::shared_ptr<RewardEvent> onSuccessEvent;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    /// Queues the pacing step: shows a ready interstitial unless the quiet period still runs.
    void ShowInterstitial();
    /// Queues the rewarded-video step; `onSuccessEvent` is invoked on the main thread per reward.
    void ShowAd(std::shared_ptr<RewardEvent> onSuccessEvent);
    void showBanner();
    void hideBanner();
    void settimeshowad(float time);
    /// An interstitial this component showed is on screen (from the show until the network
    /// reports it closed or failed). The result popups wait for it before they open.
    bool InterstitialOnScreen() const { return interstitialOnScreen_; }

  private:
    void InterstitialStep();
    void RewardedStep(std::shared_ptr<RewardEvent> event);
    void DeliverReward();
    void OnInterstitialClosed();
    AdNetwork* Ads() const;

    struct Link;
    std::shared_ptr<Link> link_;
    bool duplicate_ = false;
    AdNetwork* subscribedTo_ = nullptr;
    std::vector<int> subscriptions_;
    bool interstitialOnScreen_ = false;
};

} // namespace lq
