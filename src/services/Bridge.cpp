#include "services/Bridge.h"

#include "crosspromo/KScrossinstall.h"
#include "gamecore/FirstInstance.h"
#include "gamecore/GameFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/OpenURL.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "platform/storage/Settings.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/GlobalVariable.h"

#include <cstdio>
#include <memory>

namespace lq {

Ref<Bridge> Bridge::mInstance;

LQ_REFLECT(Bridge) {
    Reflect<Bridge>("Bridge")
        .method("ShowInterstitial", static_cast<void (Bridge::*)()>(&Bridge::ShowInterstitial))
        .method("ShowBanner", &Bridge::ShowBanner)
        .method("HideBanner", &Bridge::HideBanner)
        .method("HideCrossAds", &Bridge::HideCrossAds)
        .method("ReloadVideo", &Bridge::ReloadVideo)
        .method("OpenRate", &Bridge::OpenRate)
        .method("OpenInstagram", &Bridge::OpenInstagram)
        .method("OpenSocialPage", &Bridge::OpenSocialPage)
        .method("Youtube", &Bridge::Youtube)
        .method("Twitter", &Bridge::Twitter)
        .method("MoreGame", &Bridge::MoreGame);
}

namespace {
// The maker's pages; the desktop program can point each one elsewhere through its setting.
// The desktop game has no phone store: rating it and its store page both mean its own page.
constexpr const char* kDefaultHomepage = LQ_HOMEPAGE;
constexpr const char* kDefaultInstagram = "https://www.instagram.com/kestrowgames";
constexpr const char* kDefaultSocial = "https://www.facebook.com/kestrowgames";
constexpr const char* kDefaultYoutube = "https://www.youtube.com/@kestrowgames/videos";
constexpr const char* kDefaultTwitter = "https://twitter.com/kestrowgames";
constexpr const char* kDefaultPolicy = "https://kestrow.example/policy";

void Open(const std::string& url) {
    OpenURL(url); // refuses (with an error line) anything that is not a plain http(s) address
}
} // namespace

Bridge* Bridge::instance() {
    if (!mInstance)
        if (Scene* scene = Scene::Current()) mInstance = scene->FindObjectOfType<Bridge>(true);
    return mInstance.get();
}

void Bridge::Awake() {
    // The first Bridge stays for the whole run; a later one (another scene's) removes itself. The
    // test is "another one is registered", so two Bridges created together keep one, not none.
    if (!TakeFirstInstance(mInstance, this, duplicate_)) return;
    GameObject::DontDestroyOnLoad(gameObject());
}

void Bridge::Update() {
    ExecuteOnMainThread.Drain();
}

void Bridge::OnDestroy() {
    if (mInstance.get() == this) mInstance.reset();
}

std::string Bridge::LevelText(int lv) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", lv); // two digits at least: "05", "80", "123"
    return text;
}

void Bridge::ShowInterstitial(InterstitialPosition showAtPosition) {
    Log::Info(InterstitialPositionName(showAtPosition));
    if (ShowAds* ads = ShowAds::Instance()) ads->ShowInterstitial();
}

void Bridge::ShowInterstitial() {
    Log::Info("ShowInterstitial");
    if (ShowAds* ads = ShowAds::Instance()) ads->ShowInterstitial();
}

void Bridge::ShowReward(Callback e) {
    Log::Info("ShowReward");
    auto event = std::make_shared<RewardEvent>();
    Ref<Bridge> self(this);
    // Invoked on the main thread by ShowAds; the hop through this queue keeps the caller's step
    // in this component's drain, whatever order the two components update in.
    event->AddListener([self, e] {
        if (Bridge* b = self) b->ExecuteOnMainThread.Enqueue(e);
    });
    if (ShowAds* ads = ShowAds::Instance()) ads->ShowAd(std::move(event));
}

void Bridge::ShowBanner() {
    Log::Info("Show banner");
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->ShowWhiteImage();
    if (ShowAds* ads = ShowAds::Instance()) ads->showBanner();
}

void Bridge::HideBanner() {
    Log::Info("Hide banner");
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->HideWhiteImage();
    if (ShowAds* ads = ShowAds::Instance()) ads->hideBanner();
}

void Bridge::SendEventLoadLevel(int lv) {
    const std::string text = LevelText(lv);
    if (Analytics* analytics = Services::Current().analytics) {
        analytics->LogEvent("LevelLoaded_" + text);
        analytics->SetUserProperty("LevelLoaded", "lvl_" + text);
    }
}

void Bridge::SendEventCompleteLevel(int lv) {
    Log::Info("Complete " + LevelText(lv));
}

void Bridge::SendEventFailLevel(int lv) {
    Log::Info("Fail " + LevelText(lv));
}

void Bridge::SendEventWatchHintLevel(int lv) {
    Log::Info("Watch Hint " + LevelText(lv));
}

namespace {
// The reference widths the cross-promotion view is drawn for, landscape and portrait.
constexpr float kCrossAdsLandscapeWidth = 1280.0f;
constexpr float kCrossAdsPortraitWidth = 720.0f;
} // namespace

float Bridge::CrossAdsScale(const CanvasScaler* scaler) {
    if (!scaler || scaler->uiScaleMode != CanvasScaler::ScaleMode::ScaleWithScreenSize) return 1.0f;
    const float w = scaler->referenceResolution.x;
    const float h = scaler->referenceResolution.y;
    return w / h > 1.0f ? w / kCrossAdsLandscapeWidth : w / kCrossAdsPortraitWidth;
}

void Bridge::ShowCrossAds(RectTransform* container, float delayShow) {
    Log::Info("ShowCrossAds");
    g_container = container;
    if (!container) return;
    GameObject* go = container->gameObject();
    const float s = CrossAdsScale(go->GetComponentInParent<CanvasScaler>());
    container->transform()->SetLocalScale({s, s, s});
    // The slot's own picture only marks it in the scene; the view replaces it this very frame.
    if (Image* image = go->GetComponent<Image>()) Scene::DestroyImmediate(image);
    if (KScrossinstall* cross = KScrossinstall::instance) cross->ShowCrossAds(container, delayShow);
}

void Bridge::HideCrossAds() {
    Log::Info("HideCrossAds");
    if (KScrossinstall* cross = KScrossinstall::instance) cross->HideAds();
}

bool Bridge::isAvailableVideoAds() {
    return true;
}

void Bridge::ReloadVideo() {}

std::string Bridge::StoreUrl() {
    return Settings::GetString("links.store", Settings::GetString("links.homepage", kDefaultHomepage));
}

std::string Bridge::LinkUrl(const std::string& settingKey) {
    if (settingKey == "links.store") return StoreUrl();
    if (settingKey == "links.homepage") return Settings::GetString(settingKey, kDefaultHomepage);
    if (settingKey == "links.instagram") return Settings::GetString(settingKey, kDefaultInstagram);
    if (settingKey == "links.social") return Settings::GetString(settingKey, kDefaultSocial);
    if (settingKey == "links.youtube") return Settings::GetString(settingKey, kDefaultYoutube);
    if (settingKey == "links.twitter") return Settings::GetString(settingKey, kDefaultTwitter);
    if (settingKey == "links.policy") return Settings::GetString(settingKey, kDefaultPolicy);
    return Settings::GetString(settingKey);
}

void Bridge::OpenRate() {
    Open(StoreUrl());
}

void Bridge::OpenInstagram() {
    Open(LinkUrl("links.instagram"));
}

void Bridge::OpenSocialPage() {
    Open(LinkUrl("links.social"));
}

void Bridge::Youtube() {
    Open(LinkUrl("links.youtube"));
}

void Bridge::Twitter() {
    Open(LinkUrl("links.twitter"));
}

void Bridge::MoreGame() {
    Open(LinkUrl("links.policy"));
}

} // namespace lq
