#include "screens/PopupLevelFrame.h"

#include "game/GameController.h"
#include "game/GamePlay.h"
#include "game/SectionSettings.h"
#include "game/UIController.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/ListLevel.h"
#include "services/ShowAds.h"

namespace lq {

void PopupLevelFrame::MoveLevelInto(GameObject* levelPlay, GameObject* rootShowLevel, Callback onScaled) {
    if (!levelPlay || !rootShowLevel) return;
    // A level being replaced in this frame is still a child until the frame ends; skip it.
    Transform* level = nullptr;
    for (Transform* child : levelPlay->transform()->children())
        if (!child->gameObject()->IsDestroying()) {
            level = child;
            break;
        }
    if (!level) return;
    // The popup has just been activated: lay its canvas out so the marker's position is current.
    if (auto* rt = rootShowLevel->GetComponent<RectTransform>())
        if (Canvas* canvas = rt->rootCanvas()) canvas->UpdateLayout();
    Tweens::Move(level, rootShowLevel->transform()->position(), 0.5f);
    TweenRef scale = Tweens::Scale(level, 0.625f, 0.5f);
    if (onScaled) scale.OnComplete(std::move(onScaled));
}

void PopupLevelFrame::GoOnToNextLevel() {
    UIController* ui = UIController::instance;
    GameController* gc = GameController::instance;
    if (!gc || !ui) return;
    if (gc->currentLevelID != SectionSettings::TotalLevel || gc->playBeforeLastLevel) {
        gc->NextLevel();
        gc->ShowInterstitialPastLevel3(InterstitialPosition::NextButtonClick);
        if (GamePlay* hud = ui->gamePlay) hud->OnOpen();
    } else {
        // The last level is done: the game starts over from the list.
        gc->currentLevelID = 1;
        gc->DestroyLevel();
        SectionSettings::SetCurrentLevel(1);
        if (ListLevel* list = ui->listLevel) list->OnOpen(true);
    }
}

} // namespace lq
