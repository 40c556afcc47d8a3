#include "screens/WinPopup.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "crosspromo/CrossAdsEvent.h"
#include "game/GameController.h"
#include "game/SectionSettings.h"
#include "game/TaskUtil.h"
#include "game/Toast.h"
#include "game/UIController.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/Reflect.h"
#include "share/ImageCapturing.h"

namespace lq {

LQ_REFLECT(WinPopup) {
    ResultPopup::ReflectBase();
    Reflect<WinPopup>("WinPopup")
        .base<ResultPopup>()
        .field("nextSkeleton", &WinPopup::nextSkeleton)
        .field("fxWin", &WinPopup::fxWin)
        .method("OnOpen", &WinPopup::OnOpen)
        .method("OnClose", &WinPopup::OnClose)
        .method("OnClickNextLevel", &WinPopup::OnClickNextLevel)
        .method("OnClickReplayLevel", &WinPopup::OnClickReplayLevel)
        .method("OnClickShareButton", &WinPopup::OnClickShareButton);
}

namespace {
// The next button's picture wakes up a little after the button itself.
constexpr float kNextIdleDelay = 1.5f;
// The capture canvas needs a frame on screen before the pose is captured.
constexpr float kCaptureDelay = 0.05f;
} // namespace

CrossAdsEvent* WinPopup::CrossAdsSlot() const {
    UIController* ui = UIController::instance;
    return ui ? ui->crossAdsWinPopup.get() : nullptr;
}

void WinPopup::OnOpen() {
    // The sound picks its clip before the body picks its title.
    SoundManager* sm = SoundManager::instance;
    if (sm) sm->PlayRandomAudioClip(sm->listDialogWin);
    Ref<WinPopup> self(this);
    ShowBody(nullptr, [self] {
        if (WinPopup* p = self)
            for (auto& fx : p->fxWin)
                if (GameObject* g = fx) g->SetActive(true);
    });

    // The win was stored when it was granted; this only catches an opening without one.
    if (GameController* gc = GameController::instance) {
        gc->RecordWin();
        gc->currentLevelID = std::clamp(gc->currentLevelID + 1, 0, int(SectionSettings::TotalLevel));
    }

    if (SkeletonAnimation* ske = nextSkeleton) ske->SetAnimation(0, "off", true);
    TaskUtil::Delay(
        this,
        [self] {
            if (WinPopup* p = self)
                if (SkeletonAnimation* ske = p->nextSkeleton) ske->SetAnimation(0, "idle", true);
        },
        kNextIdleDelay);
}

void WinPopup::OnClose() {
    for (auto& fx : fxWin)
        if (GameObject* g = fx) g->SetActive(false);
    HideBody();
    UIController* ui = UIController::instance;
    if (ui && ui->captureCanvas) ui->captureCanvas->SetActive(false);
    gameObject()->SetActive(false);
}

void WinPopup::OnClickReplayLevel() {
    ReplayUnderFade(&GameController::RePlayOnWin);
}

void WinPopup::OnClickShareButton() {
    UIController* ui = UIController::instance;
    if (ui && ui->captureCanvas) ui->captureCanvas->SetActive(true);
    // The share sheet of a desktop saves a copy: say where, or that nothing was saved.
    if (GameController* gc = GameController::instance; gc && gc->imageCapturing)
        gc->imageCapturing->onShared = [](bool shared, const std::string& savedPath) {
            if (!shared)
                Toast::Show("The picture could not be shared");
            else if (!savedPath.empty())
                Toast::Show("Saved to " + savedPath);
            else
                Toast::Show("Shared");
        };
    TaskUtil::Delay(
        this,
        [] {
            if (GameController* gc = GameController::instance) gc->CapturePose2WhenWin();
        },
        kCaptureDelay);
}

} // namespace lq
