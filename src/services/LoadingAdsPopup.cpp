/*
 * Waits for a rewarded video by polling the bridge from a routine. Opening resets the count and
 * starts the poll; each check then either keeps waiting, closes the popup because a video turned
 * up, or switches to the no-video view. Closing is delayed and ends by deactivating the object.
 */
#include "services/LoadingAdsPopup.h"

#include "gamecore/GameFlow.h"
#include "platform/reflect/Reflect.h"
#include "services/Bridge.h"

namespace lq {

LQ_REFLECT(LoadingAdsPopup) {
    Reflect<LoadingAdsPopup>("LoadingAdsPopup")
        .field("Loadding", &LoadingAdsPopup::Loadding)
        .field("Novideo", &LoadingAdsPopup::Novideo)
        .method("OnOpen", &LoadingAdsPopup::OnOpen)
        .method("OnClose", &LoadingAdsPopup::OnClose);
}

namespace {
bool VideoAvailable() {
    Bridge* b = Bridge::instance();
    return b && b->isAvailableVideoAds();
}
} // namespace

void LoadingAdsPopup::OnOpen() {
    if (VideoAvailable()) return;
    gameObject()->SetActive(true);
    countCheck = 0;
    // Must be set before the checks start, because OnClose ignores a popup that is not open.
    isOpen = true;
    CheckVideoAds();
    if (GameObject* go = Loadding) go->SetActive(true);
    if (GameObject* go = Novideo) go->SetActive(false);
    if (Bridge* b = Bridge::instance()) b->ReloadVideo();
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeInPanelForLoading();
}

void LoadingAdsPopup::CheckVideoAds() {
    StopCheck(); // opening again restarts the count, not a second ticker
    checking_ = true;
    check_ = StartCoroutine(RepeatCheck());
}

Routine LoadingAdsPopup::RepeatCheck() {
    while (checking_) {
        CheckAvailableVideoAds();
        // A check that settled the matter ends the loop here, without another second's wait.
        if (!checking_) break;
        co_await WaitSeconds(1.0f);
    }
}

void LoadingAdsPopup::StopCheck() {
    checking_ = false;
    if (check_) StopCoroutine(check_);
    check_ = {};
}

void LoadingAdsPopup::CheckAvailableVideoAds() {
    ++countCheck;
    // Checks 1 to 4 ask the bridge; the fifth gives up without asking, about four seconds after
    // the first.
    if (countCheck > 4) {
        OnNovideoAvailible();
        checking_ = false;
        return;
    }
    if (VideoAvailable()) {
        // Clearing the flag lets the polling routine, which makes this call, run out by itself
        // instead of being stopped from inside.
        checking_ = false;
        OnClose();
    }
}

void LoadingAdsPopup::OnNovideoAvailible() {
    if (GameObject* go = Loadding) go->SetActive(false);
    if (GameObject* go = Novideo) go->SetActive(true);
}

void LoadingAdsPopup::OnClose() {
    if (isOpen) StartCoroutine(delayClose());
}

Routine LoadingAdsPopup::delayClose() {
    co_await WaitSeconds(0.25f);
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeOutPanel();
    isOpen = false; // before the deactivation below ends this routine
    gameObject()->SetActive(false);
}

} // namespace lq
