/*
 * Turns key presses into clicks and actions on whatever screen is showing. Update looks at the
 * full-screen keys first, then at Return while the quit question is up, and passes Escape to Back.
 * Back tries the overlays and screens in a fixed order, and the first one found showing settles
 * the result, so one Escape press does not go on to a screen later in that order.
 */
#include "app/DesktopControls.h"

#include "game/BaseButton.h"
#include "game/GamePlay.h"
#include "game/UIController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/services/AdOverlayView.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/QuitConfirm.h"
#include "screens/WinPopup.h"
#include "services/RateController.h"
#include "services/RatePopup.h"

namespace lq {

LQ_REFLECT(DesktopControls) {
    Reflect<DesktopControls>("DesktopControls");
}

namespace {
bool Shown(Component* c) {
    return c && c->gameObject()->activeInHierarchy();
}

bool ClickIn(Component* root, const char* method) {
    Button* b = root ? DesktopControls::FindButton(root->gameObject(), method) : nullptr;
    if (!b) return false;
    b->Click();
    return true;
}
} // namespace

Button* DesktopControls::FindButton(GameObject* root, const std::string& method) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    for (Button* b : root->GetComponentsInChildren<Button>()) {
        if (!b->IsInteractable()) continue;
        BaseButton* animated = b->GetComponent<BaseButton>();
        // The first match in search order wins; further buttons that call the same method are not
        // reported.
        if (b->onClick.Calls(method) || (animated && animated->completedAnimCallback.Calls(method))) return b;
    }
    return nullptr;
}

bool DesktopControls::Back() {
    if (QuitConfirm* q = QuitConfirm::Showing()) {
        q->Hide();
        return true;
    }
    Rect r;
    if (AdOverlayView::OverlayRect(r)) {
        // An ad closes with Back only where its own close control would.
        LocalAdNetwork* ads = Services::Current().localAds;
        // Returning false here keeps Escape from reaching the popups and screens behind an ad that
        // cannot be closed yet.
        if (!AdOverlayView::CloseControlRect(r) || !ads) return false;
        ads->CloseOverlay();
        return true;
    }
    RateController* rate = RateController::instance.get();
    // Returns even when ClickIn finds no clickable button, so a popup whose button is blocked for
    // the moment does not pass the key on to the screens tested below.
    if (rate && Shown(rate->ratePopup.get())) return ClickIn(rate->ratePopup.get(), "OnClose");
    UIController* ui = UIController::instance.get();
    if (!ui) return false;
    if (Shown(ui->winPopup.get())) return ClickIn(ui->winPopup.get(), "OnClickHome");
    if (Shown(ui->losePopup.get())) return ClickIn(ui->losePopup.get(), "OnClickHome");
    ListLevel* list = ui->listLevel.get();
    if (list && list->container && list->container->activeInHierarchy()) {
        if (QuitConfirm* q = QuitConfirm::Ensure()) q->Show();
        return true;
    }
    if (Shown(ui->gamePlay.get())) return ClickIn(ui->gamePlay.get(), "OnClickSelectLevel");
    return false;
}

void DesktopControls::Update() {
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    // Tested before plain Return and followed by a return, so Alt+Enter over the quit question
    // toggles full screen without also quitting.
    if (Input::GetKeyDown(KeyCode::F11) || (alt && Input::GetKeyDown(KeyCode::Return))) {
        if (onToggleFullscreen) onToggleFullscreen();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) && QuitConfirm::Showing()) {
        QuitConfirm::Showing()->Quit();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Escape)) Back();
}

} // namespace lq
