#include "screens/LosePopup.h"

#include <algorithm>
#include <memory>

#include "audio/SoundManager.h"
#include "crosspromo/CrossAdsEvent.h"
#include "game/GameController.h"
#include "game/GamePlay.h"
#include "game/GameRandom.h"
#include "game/SectionSettings.h"
#include "game/TaskUtil.h"
#include "game/UIController.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "screens/ListLevel.h"
#include "screens/PopupLevelFrame.h"
#include "services/Bridge.h"
#include "services/RateController.h"
#include "services/ShowAds.h"

namespace lq {

LQ_REFLECT(LosePopup) {
    Reflect<LosePopup>("LosePopup")
        .field("container", &LosePopup::container)
        .field("levelPlay", &LosePopup::levelPlay)
        .field("rootShowLevel", &LosePopup::rootShowLevel)
        .field("tittleText", &LosePopup::tittleText)
        .field("buttonNext", &LosePopup::buttonNext)
        .field("listButton", &LosePopup::listButton)
        .field("oopsSkeleton", &LosePopup::oopsSkeleton)
        .field("tittleRandoms", &LosePopup::tittleRandoms)
        .method("OnOpen", &LosePopup::OnOpen)
        .method("OnClose", &LosePopup::OnClose)
        .method("OnClickReplayLevel", &LosePopup::OnClickReplayLevel)
        .method("OnClickHome", &LosePopup::OnClickHome)
        .method("OnClickNextLevel", &LosePopup::OnClickNextLevel);
}

void LosePopup::OnOpen() {
    leaving_ = false;
    gameObject()->SetActive(true);
    if (SoundManager* sm = SoundManager::instance) sm->PlayLose();
    for (auto& b : listButton)
        Tweens::RestartById(b, "Display");
    if (Button* next = buttonNext) next->SetEnabled(false);
    Ref<LosePopup> self(this);
    TaskUtil::Delay(
        this,
        [self] {
            if (LosePopup* p = self)
                if (Button* next = p->buttonNext) next->SetEnabled(true);
        },
        1.0f);
    if (Text* t = tittleText; t && !tittleRandoms.empty())
        t->text = tittleRandoms[size_t(GameRandom::Range(int(tittleRandoms.size())))];
    if (CanvasGroup* group = container)
        group->DOFade(1.0f, 0.5f).OnComplete([self] {
            if (LosePopup* p = self)
                if (SkeletonAnimation* ske = p->oopsSkeleton) ske->SetAnimation(0, "in", false);
        });
    PopupLevelFrame::MoveLevelInto(levelPlay, rootShowLevel, nullptr);

    if (RateController* rate = RateController::instance) {
        Ref<RateController> r(rate);
        TaskUtil::Delay(
            rate,
            [r] {
                if (RateController* rc = r) rc->CheckRateStatus();
            },
            0.25f);
    }
    TaskUtil::Delay(
        this,
        [] {
            if (UIController* ui = UIController::instance)
                if (CrossAdsEvent* slot = ui->crossAdsLosePopup) slot->ShowCrossAds();
        },
        0.25f);
}

void LosePopup::OnClose() {
    UIController* ui = UIController::instance;
    if (ui && ui->crossAdsLosePopup) ui->crossAdsLosePopup->HideCrossAds();
    if (CanvasGroup* group = container) {
        Tweens::Kill(group);
        group->alpha = 0;
    }
    for (auto& b : listButton)
        if (GameObject* g = b) g->transform()->SetLocalScale(Vector3::zero());
    if (SkeletonAnimation* ske = oopsSkeleton) ske->SetAnimation(0, "out", false);
    gameObject()->SetActive(false);
}

void LosePopup::OnClickReplayLevel() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    leaving_ = true;
    Ref<LosePopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (LosePopup* p = self) p->OnClose();
        if (!gc || !ui) return;
        gc->RePlayOnLose();
        gc->ShowInterstitialPastLevel3(InterstitialPosition::NextButtonClick);
        if (GamePlay* hud = ui->gamePlay) hud->OnOpen();
    });
}

void LosePopup::OnClickHome() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    leaving_ = true;
    Ref<LosePopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (!gc || !ui) return;
        gc->DestroyLevel();
        gc->ShowInterstitialPastLevel3(InterstitialPosition::BackToMainMenu);
        if (LosePopup* p = self) p->OnClose();
        if (ListLevel* list = ui->listLevel) list->OnOpen(false);
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    });
}

void LosePopup::OnClickNextLevel() {
    Bridge* b = Bridge::instance();
    if (!b) return;
    Ref<LosePopup> self(this);
    // One skip per press, and only while this popup is still the screen: the network may report a
    // reward twice, and every extra run would skip one more level.
    auto granted = std::make_shared<bool>(false);
    b->ShowReward([self, granted] {
        LosePopup* p = self;
        if (*granted || !p || !p->gameObject()->activeSelf() || p->leaving_) return;
        *granted = true;
        p->OnSkipGranted();
    });
}

void LosePopup::OnSkipGranted() {
    GameController* gc = GameController::instance;
    UIController* ui = UIController::instance;
    if (!gc || !ui) return;
    leaving_ = true;
    gc->currentLevelID = GameController::StoreProgressPast(gc->currentLevelID);
    Ref<LosePopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (LosePopup* p = self) p->OnClose();
        if (!gc || !ui) return;
        PopupLevelFrame::GoOnToNextLevel();
    });
}

} // namespace lq
