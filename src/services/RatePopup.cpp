/*
 * Pops the rating panel in over the screen's fade panel and, on the rate button, records the
 * rating and opens the store page. Opening and closing must pair up, since each fades the shared
 * panel one way.
 */
#include "services/RatePopup.h"

#include "gamecore/GameFlow.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"
#include "services/Bridge.h"
#include "services/RateController.h"

namespace lq {

LQ_REFLECT(RatePopup) {
    Reflect<RatePopup>("RatePopup")
        .field("container", &RatePopup::container)
        .method("OnOpen", &RatePopup::OnOpen)
        .method("Show", &RatePopup::Show)
        .method("OnClose", &RatePopup::OnClose)
        .method("OnRateButtonClick", &RatePopup::OnRateButtonClick);
}

void RatePopup::OnOpen() {
    gameObject()->SetActive(true);
    // Grows from the panel's present scale; OnClose leaves it at zero, so a reopened popup starts
    // from nothing.
    if (GameObject* panel = container) Tweens::Scale(panel->transform(), 1.0f, 0.5f).SetEase(Ease::OutBack);
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeInPanel();
}

void RatePopup::Show() {
    OnOpen();
}

void RatePopup::OnClose() {
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->FadeOutPanel();
    if (GameObject* panel = container) {
        Tweens::Kill(panel->transform()); // a pop-in still running would undo the reset
        panel->transform()->SetLocalScale({0, 0, 0});
    }
    gameObject()->SetActive(false);
}

void RatePopup::OnRateButtonClick() {
    // The press itself counts as having rated, even when no bridge is there to open the page.
    RateController::SetHasRate(true);
    if (Bridge* b = Bridge::instance()) b->OpenRate();
    OnClose();
}

} // namespace lq
