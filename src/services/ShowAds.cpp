#include "services/ShowAds.h"

#include <mutex>
#include <string>

#include "gamecore/FirstInstance.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Services.h"
#include "platform/services/SocialSdk.h"
#include "services/GlobalVariable.h"
#include "services/RateController.h"
#include "services/RatePopup.h"

namespace lq {

Ref<ShowAds> ShowAds::mInstance;

LQ_REFLECT(ShowAds) {
    Reflect<ShowAds>("ShowAds")
        .field("timecallshowinter", &ShowAds::timecallshowinter)
        .method("ShowInterstitial", &ShowAds::ShowInterstitial)
        .method("showBanner", &ShowAds::showBanner)
        .method("hideBanner", &ShowAds::hideBanner);
}

const char* InterstitialPositionName(InterstitialPosition p) {
    switch (p) {
    case InterstitialPosition::LoadLevel:
        return "LoadLevel";
    case InterstitialPosition::NextButtonClick:
        return "NextButtonClick";
    case InterstitialPosition::ShowWinPopup:
        return "ShowWinPopup";
    case InterstitialPosition::BackButtonClick:
        return "BackButtonClick";
    case InterstitialPosition::BackToMainMenu:
        return "BackToMainMenu";
    case InterstitialPosition::ShowLosePopup:
        return "ShowLosePopup";
    }
    return "InterstitialPosition(?)";
}

namespace {
// Frame times summed in floating point land a hair beside round numbers; a request made exactly
// `timerad` seconds after the reset must not be dropped for a rounding error.
constexpr float kClockSlack = 1e-3f;
} // namespace

// What the SDK's threads may touch: the owner's queue, only while the owner lives. OnDestroy clears
// it under the same lock, so a callback racing the destruction either enqueues first or not at all.
struct ShowAds::Link {
    std::mutex mutex;
    ShowAds* owner = nullptr;
    void Enqueue(Callback action) {
        std::lock_guard lock(mutex);
        if (owner) owner->ExecuteOnMainThread.Enqueue(std::move(action));
    }
};

ShowAds* ShowAds::Instance() {
    if (!mInstance)
        if (Scene* scene = Scene::Current()) mInstance = scene->FindObjectOfType<ShowAds>();
    return mInstance.get();
}

AdNetwork* ShowAds::Ads() const {
    return Services::Current().ads;
}

void ShowAds::Awake() {
    if (!TakeFirstInstance(mInstance, this, duplicate_)) return;
    GameObject::DontDestroyOnLoad(gameObject());
    timecallshowinter = Time::time();

    if (SocialSdk* social = Services::Current().social) {
        if (social->IsInitialized()) {
            social->ActivateApp();
        } else {
            social->Init([] {},
                         [](bool isGameShown) {
                             Log::Info(std::string("Social SDK: game ") + (isGameShown ? "shown" : "hidden"));
                         });
        }
    }
}

void ShowAds::Start() {
    if (duplicate_) return;
    AdNetwork* ads = Ads();
    if (!ads) {
        Log::Error(
            "ShowAds: no ad network is installed; interstitials, rewarded videos and the banner are off");
        return;
    }
    link_ = std::make_shared<Link>();
    link_->owner = this;
    subscribedTo_ = ads;
    std::shared_ptr<Link> link = link_;
    for (int i = 0; i < kAdEventCount; ++i) {
        auto event = AdEvent(i);
        AdEventHandler handler;
        if (event == AdEvent::RewardedVideoRewarded)
            handler = [link](const AdEventArgs&) {
                link->Enqueue([link] {
                    if (link->owner) link->owner->DeliverReward();
                });
            };
        else if (event == AdEvent::InterstitialClosed)
            handler = [link](const AdEventArgs&) {
                link->Enqueue([link] {
                    if (link->owner) link->owner->OnInterstitialClosed();
                });
            };
        else if (event == AdEvent::InterstitialShowFailed)
            handler = [link](const AdEventArgs&) {
                link->Enqueue([link] {
                    if (link->owner) link->owner->interstitialOnScreen_ = false;
                });
            };
        else
            handler = [](const AdEventArgs&) {};
        subscriptions_.push_back(ads->Subscribe(event, std::move(handler)));
    }
    ads->LoadInterstitial();
    ads->LoadBanner(BannerSize::Smart, BannerPosition::Bottom);
    // A network that shows its ads in the game's own window sets up its screen now.
    ads->AttachToScene();
}

void ShowAds::Update() {
    ExecuteOnMainThread.Drain();
}

void ShowAds::OnDestroy() {
    if (link_) {
        std::lock_guard lock(link_->mutex);
        link_->owner = nullptr;
    }
    // A network replaced since Start (tests install their own) is not ours to talk to any more.
    if (subscribedTo_ && subscribedTo_ == Ads())
        for (int id : subscriptions_)
            subscribedTo_->Unsubscribe(id);
    subscriptions_.clear();
    subscribedTo_ = nullptr;
    if (mInstance.get() == this) mInstance.reset();
}

void ShowAds::OnApplicationPause(bool paused) {
    if (duplicate_) return;
    if (AdNetwork* ads = Ads()) ads->OnApplicationPause(paused);
}

void ShowAds::ShowInterstitial() {
    Ref<ShowAds> self(this);
    ExecuteOnMainThread.Enqueue([self] {
        if (ShowAds* s = self) s->InterstitialStep();
    });
}

void ShowAds::ShowAd(std::shared_ptr<RewardEvent> event) {
    Ref<ShowAds> self(this);
    ExecuteOnMainThread.Enqueue([self, event = std::move(event)] {
        if (ShowAds* s = self) s->RewardedStep(event);
    });
}

void ShowAds::showBanner() {
    if (AdNetwork* ads = Ads()) ads->DisplayBanner();
}

void ShowAds::hideBanner() {
    if (AdNetwork* ads = Ads()) ads->HideBanner();
}

void ShowAds::settimeshowad(float time) {
    timecallshowinter = time;
}

void ShowAds::InterstitialStep() {
    // A full-screen ad must not cover the rating request the player is answering: such a request
    // is dropped like one inside the quiet period.
    if (RateController* rate = RateController::instance;
        rate && rate->ratePopup && rate->ratePopup->gameObject()->activeInHierarchy())
        return;
    if (timecallshowinter >= 0 && Time::time() - timecallshowinter + kClockSlack < GlobalVariable::timerad)
        return; // dropped, not deferred
    AdNetwork* ads = Ads();
    if (!ads) return;
    if (ads->IsInterstitialReady()) {
        interstitialOnScreen_ = true;
        ads->ShowInterstitial();
    } else
        ads->LoadInterstitial();
}

void ShowAds::RewardedStep(std::shared_ptr<RewardEvent> event) {
    timecallshowinter = Time::time();
    onSuccessEvent = std::move(event);
    if (AdNetwork* ads = Ads()) ads->ShowRewardedVideo();
}

void ShowAds::DeliverReward() {
    timecallshowinter = Time::time();
    if (onSuccessEvent) onSuccessEvent->Invoke();
}

void ShowAds::OnInterstitialClosed() {
    interstitialOnScreen_ = false;
    timecallshowinter = Time::time();
    if (AdNetwork* ads = Ads()) ads->LoadInterstitial();
}

} // namespace lq
