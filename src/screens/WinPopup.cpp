#include "screens/WinPopup.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "gamecore/SectionSettings.h"
#include "gamecore/TaskUtil.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/reflect/Reflect.h"
#include "screens/Toast.h"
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
    if (LevelFlow* gc = LevelFlow::Current()) {
        gc->RecordWin();
        gc->SetCurrentLevelId(std::clamp(gc->CurrentLevelId() + 1, 0, int(SectionSettings::TotalLevel)));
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
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->SetCaptureCanvasActive(false);
    gameObject()->SetActive(false);
}

void WinPopup::OnClickReplayLevel() {
    ReplayUnderFade(&LevelFlow::RePlayOnWin);
}

void WinPopup::OnClickShareButton() {
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->SetCaptureCanvasActive(true);
    // The share sheet of a desktop saves a copy: say where, or that nothing was saved.
    if (LevelFlow* gc = LevelFlow::Current())
        gc->SetShareListener([](bool shared, const std::string& savedPath) {
            if (!shared)
                Toast::Show("The picture could not be shared");
            else if (!savedPath.empty())
                Toast::Show("Saved to " + savedPath);
            else
                Toast::Show("Shared");
        });
    TaskUtil::Delay(
        this,
        [] {
            if (LevelFlow* gc = LevelFlow::Current()) gc->CapturePose2WhenWin();
        },
        kCaptureDelay);
}

} // namespace lq
