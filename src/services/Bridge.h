#pragma once
#include <string>

#include "gamecore/ActionQueue.h"
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "services/ShowAds.h"

namespace lq {

/// The one door from game code to ads, analytics, cross promotion and outside links. Lives for the
/// whole run; a second Bridge destroys itself. Main thread, except that ExecuteOnMainThread takes
/// actions from any thread.
class Bridge : public Component {
  public:
    static Ref<Bridge> mInstance;
    /// mInstance, else the first Bridge of the scene (then registered); null when there is none.
    static Bridge* instance();

    /// Drained every frame in Update; reward callbacks reach the caller through it.
    ActionQueue ExecuteOnMainThread;
    /// The container most recently passed to ShowCrossAds.
    Ref<RectTransform> g_container;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void ShowInterstitial(InterstitialPosition showAtPosition);
    void ShowInterstitial();
    /// `e` runs on the main thread, from this component's queue, once per reward the SDK reports
    /// for this request; never when no reward comes.
    void ShowReward(Callback e);
    void ShowBanner();
    void HideBanner();
    void SendEventLoadLevel(int lv);
    void SendEventCompleteLevel(int lv);
    void SendEventFailLevel(int lv);
    void SendEventWatchHintLevel(int lv);
    /// Scales `container` for its canvas scaler, removes its own image at once and hands it to the
    /// cross-promotion manager, which reveals a cached video after `delayShow` seconds.
    void ShowCrossAds(RectTransform* container, float delayShow);
    void HideCrossAds();
    /// Always true. Virtual only so a test can stand in a bridge without videos.
    virtual bool isAvailableVideoAds();
    void ReloadVideo();
    void OpenRate();
    void OpenInstagram();
    void OpenSocialPage();
    void Youtube();
    void Twitter();
    void MoreGame();

    /// "0" + lv below 10 (05, 00), plain decimal otherwise (10, 123).
    static std::string LevelText(int lv);
    /// The scale ShowCrossAds gives a container under `scaler` (null: no scaler): for a
    /// scale-with-screen-size scaler with reference w × h, w / 1280 when w / h > 1, else w / 720; 1
    /// otherwise.
    static float CrossAdsScale(const CanvasScaler* scaler);
    /// The address each outside link opens (settings links.store, links.instagram, links.social,
    /// links.youtube, links.twitter, links.policy, with the game's own pages as defaults).
    static std::string StoreUrl();
    static std::string LinkUrl(const std::string& settingKey);

  private:
    bool duplicate_ = false;
};

} // namespace lq
