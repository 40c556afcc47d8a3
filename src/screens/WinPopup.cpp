#include "screens/WinPopup.h"

#include <algorithm>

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
#include "services/RateController.h"
#include "services/ShowAds.h"

namespace lq {

LQ_REFLECT(WinPopup) {
    Reflect<WinPopup>("WinPopup")
        .field("container", &WinPopup::container)
        .field("levelPlay", &WinPopup::levelPlay)
        .field("rootShowLevel", &WinPopup::rootShowLevel)
        .field("tittleText", &WinPopup::tittleText)
        .field("buttonNext", &WinPopup::buttonNext)
        .field("listButton", &WinPopup::listButton)
        .field("nextSkeleton", &WinPopup::nextSkeleton)
        .field("fxWin", &WinPopup::fxWin)
        .field("tittleRandoms", &WinPopup::tittleRandoms)
        .method("OnOpen", &WinPopup::OnOpen)
        .method("OnClose", &WinPopup::OnClose)
        .method("OnClickNextLevel", &WinPopup::OnClickNextLevel)
        .method("OnClickReplayLevel", &WinPopup::OnClickReplayLevel)
        .method("OnClickHome", &WinPopup::OnClickHome)
        .method("OnClickShareButton", &WinPopup::OnClickShareButton);
}

void WinPopup::OnOpen() {
    gameObject()->SetActive(true);
    SoundManager* sm = SoundManager::instance;
    if (sm) sm->PlayRandomAudioClip(sm->listDialogWin);
    for (auto& b : listButton)
        Tweens::RestartById(b, "Display");

    // The win was stored when it was granted; this only catches an opening without one.
    if (GameController* gc = GameController::instance) {
        gc->RecordWin();
        gc->currentLevelID = std::clamp(gc->currentLevelID + 1, 0, int(SectionSettings::TotalLevel));
    }

    if (Button* next = buttonNext) next->SetEnabled(false);
    if (SkeletonAnimation* ske = nextSkeleton) ske->SetAnimation(0, "off", true);
    Ref<WinPopup> self(this);
    TaskUtil::Delay(
        this,
        [self] {
            if (WinPopup* p = self)
                if (SkeletonAnimation* ske = p->nextSkeleton) ske->SetAnimation(0, "idle", true);
        },
        1.5f);
    TaskUtil::Delay(
        this,
        [self] {
            if (WinPopup* p = self)
                if (Button* next = p->buttonNext) next->SetEnabled(true);
        },
        1.0f);
    if (Text* t = tittleText; t && !tittleRandoms.empty())
        t->text = tittleRandoms[size_t(GameRandom::Range(int(tittleRandoms.size())))];
    if (CanvasGroup* group = container) group->DOFade(1.0f, 0.5f);

    PopupLevelFrame::MoveLevelInto(levelPlay, rootShowLevel, [self] {
        if (WinPopup* p = self)
            for (auto& fx : p->fxWin)
                if (GameObject* g = fx) g->SetActive(true);
    });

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
                if (CrossAdsEvent* slot = ui->crossAdsWinPopup) slot->ShowCrossAds();
        },
        0.25f);
}

void WinPopup::OnClose() {
    for (auto& fx : fxWin)
        if (GameObject* g = fx) g->SetActive(false);
    UIController* ui = UIController::instance;
    if (ui && ui->crossAdsWinPopup) ui->crossAdsWinPopup->HideCrossAds();
    if (CanvasGroup* group = container) {
        Tweens::Kill(group);
        group->alpha = 0;
    }
    for (auto& b : listButton)
        if (GameObject* g = b) g->transform()->SetLocalScale(Vector3::zero());
    if (ui && ui->captureCanvas) ui->captureCanvas->SetActive(false);
    gameObject()->SetActive(false);
}

void WinPopup::OnClickNextLevel() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    Ref<WinPopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (WinPopup* p = self) p->OnClose();
        if (!gc || !ui) return;
        PopupLevelFrame::GoOnToNextLevel();
    });
}

void WinPopup::OnClickReplayLevel() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    Ref<WinPopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (WinPopup* p = self) p->OnClose();
        if (!gc || !ui) return;
        gc->RePlayOnWin();
        gc->ShowInterstitialPastLevel3(InterstitialPosition::NextButtonClick);
        if (GamePlay* hud = ui->gamePlay) hud->OnOpen();
    });
}

void WinPopup::OnClickHome() {
    UIController* ui = UIController::instance;
    if (!ui) return;
    Ref<WinPopup> self(this);
    ui->StartFadeScreen([self] {
        UIController* ui = UIController::instance;
        GameController* gc = GameController::instance;
        if (!gc || !ui) return;
        gc->DestroyLevel();
        gc->ShowInterstitialPastLevel3(InterstitialPosition::BackToMainMenu);
        if (WinPopup* p = self) p->OnClose();
        if (ListLevel* list = ui->listLevel) list->OnOpen(false);
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    });
}

void WinPopup::OnClickShareButton() {
    UIController* ui = UIController::instance;
    if (ui && ui->captureCanvas) ui->captureCanvas->SetActive(true);
    TaskUtil::Delay(
        this,
        [] {
            if (GameController* gc = GameController::instance) gc->CapturePose2WhenWin();
        },
        0.05f);
}

} // namespace lq
