#pragma once
#include <string>

#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "services/ShowAds.h"

namespace lq {

/// The one door from game code to ads, analytics, cross promotion and outside links.
class Bridge : public Component {
public:
    static Bridge* instance();

    void ShowInterstitial(InterstitialPosition showAtPosition);
    void ShowInterstitial();
    void ShowReward(Callback e);
    void ShowBanner();
    void HideBanner();
    void SendEventLoadLevel(int lv);
    void SendEventCompleteLevel(int lv);
    void SendEventFailLevel(int lv);
    void SendEventWatchHintLevel(int lv);
    void ShowCrossAds(RectTransform* container, float delayShow);
    void HideCrossAds();
    bool isAvailableVideoAds();
    void ReloadVideo();
    void OpenRate();
    void OpenInstagram();
    void OpenSocialPage();
    void Youtube();
    void Twitter();
    void MoreGame();

    /// "0" + lv below 10, plain decimal otherwise.
    static std::string LevelText(int lv);
};

} // namespace lq
