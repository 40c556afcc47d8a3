/*
 * Holds what the result popups share: showing the body, shrinking the played level into a frame,
 * and leaving under a screen fade. ShowBody starts the fade-in, the level's move and several
 * delayed steps, and HideBody puts the visuals back to their hidden start. The ways out all pass
 * through LeaveUnderFade, which marks the popup as leaving and runs the actual change of level or
 * screen from the fade's callback. Delayed callbacks hold a Ref and test it, since the popup may
 * be gone by then.
 */
#include "screens/ResultPopup.h"

#include "audio/SoundManager.h"
#include "gamecore/GameFlow.h"
#include "gamecore/SectionSettings.h"
#include "gamecore/TaskUtil.h"
#include "platform/core/GameRandom.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/RateController.h"
#include "services/ShowAds.h"

namespace lq {

namespace {
// The played level inside the popup's frame, against its size in play.
constexpr float kFramedLevelScale = 0.625f;
constexpr float kFrameSeconds = 0.5f;
constexpr float kFadeInSeconds = 0.5f;
// The next button waits so a tap meant for the level does not skip the popup.
constexpr float kNextButtonDelay = 1.0f;
// Rating and cross promotion come in once the popup has settled a little.
constexpr float kExtrasDelay = 0.25f;
} // namespace

// A derived popup calls this before it registers itself with this class as base. The static flag
// lets several of them do so while the registration runs once.
void ResultPopup::ReflectBase() {
    static bool done = false;
    if (done) return;
    done = true;
    Reflect<ResultPopup>("ResultPopup")
        .field("container", &ResultPopup::container)
        .field("levelPlay", &ResultPopup::levelPlay)
        .field("rootShowLevel", &ResultPopup::rootShowLevel)
        .field("tittleText", &ResultPopup::tittleText)
        .field("buttonNext", &ResultPopup::buttonNext)
        .field("listButton", &ResultPopup::listButton)
        .field("tittleRandoms", &ResultPopup::tittleRandoms)
        .method("OnClickHome", &ResultPopup::OnClickHome);
}

// `onShown` runs when the fade-in completes and `onFramed` when the level has shrunk. Without a
// container or a loaded level the matching callback is not run, so nothing essential should depend
// on it.
void ResultPopup::ShowBody(Callback onShown, Callback onFramed) {
    // Has to be cleared at each showing: the same popup object is reused, and LosePopup refuses a
    // reward while the flag is set.
    leaving_ = false;
    gameObject()->SetActive(true);
    for (auto& b : listButton)
        Tweens::RestartById(b, "Display");
    // Held back, the next button shows faded, so a press that does nothing does not look lost.
    if (Button* next = buttonNext) next->interactable = false;
    Ref<ResultPopup> self(this);
    TaskUtil::Delay(
        this,
        [self] {
            if (ResultPopup* p = self)
                if (Button* next = p->buttonNext) next->interactable = true;
        },
        kNextButtonDelay);
    // With no titles to choose from, the text already set is kept.
    if (Text* t = tittleText; t && !tittleRandoms.empty())
        t->text = tittleRandoms[size_t(GameRandom::Range(int(tittleRandoms.size())))];
    if (CanvasGroup* group = container) {
        TweenRef fade = group->DOFade(1.0f, kFadeInSeconds);
        if (onShown) fade.OnComplete(std::move(onShown));
    }
    MoveLevelIntoFrame(std::move(onFramed));

    // The rating check is scheduled on the rate controller and not on the popup, as it needs
    // nothing from the popup.
    if (RateController* rate = RateController::instance) {
        Ref<RateController> r(rate);
        TaskUtil::Delay(
            rate,
            [r] {
                if (RateController* rc = r) rc->CheckRateStatus();
            },
            kExtrasDelay);
    }
    TaskUtil::Delay(
        this,
        [self] {
            if (ResultPopup* p = self)
                if (ScreenFlow* ui = ScreenFlow::Current()) ui->ShowCrossPromotion(p->winPopup_);
        },
        kExtrasDelay);
}

void ResultPopup::HideBody() {
    if (ScreenFlow* ui = ScreenFlow::Current()) ui->HideCrossPromotion(winPopup_);
    if (CanvasGroup* group = container) {
        // The fade is killed first, or one still running would raise the alpha again after it is
        // set to 0.
        Tweens::Kill(group);
        group->alpha = 0;
    }
    // Scaled to nothing, the buttons stay unseen until their "Display" tween restarts at the next
    // showing.
    for (auto& b : listButton)
        if (GameObject* g = b) g->transform()->SetLocalScale(Vector3::zero());
}

void ResultPopup::MoveLevelIntoFrame(Callback onScaled) {
    GameObject* play = levelPlay;
    GameObject* frame = rootShowLevel;
    if (!play || !frame) return;
    // A level being replaced in this frame is still a child until the frame ends; skip it.
    Transform* level = nullptr;
    for (Transform* child : play->transform()->children())
        if (!child->gameObject()->IsDestroying()) {
            level = child;
            break;
        }
    // No level is loaded, so there is nothing to frame and `onScaled` is dropped.
    if (!level) return;
    // The popup has just been activated: lay its canvas out so the marker's position is current.
    if (auto* rt = frame->GetComponent<RectTransform>())
        if (Canvas* canvas = rt->rootCanvas()) canvas->UpdateLayout();
    // Move and scale last equally long, so the level arrives and reaches its size together; the
    // callback can hang on the scale alone.
    Tweens::Move(level, frame->transform()->position(), kFrameSeconds);
    TweenRef scale = Tweens::Scale(level, kFramedLevelScale, kFrameSeconds);
    if (onScaled) scale.OnComplete(std::move(onScaled));
}

// With `closeFirst` the popup is closed before `then` runs; otherwise `then` has to close it.
// `then` may get a null popup, but the flow and the screens it gets are always present.
void ResultPopup::LeaveUnderFade(bool closeFirst,
                                 std::function<void(ResultPopup*, LevelFlow&, ScreenFlow&)> then) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    // Set only once a fade is certain to be requested; set earlier, a missing ScreenFlow would
    // leave the popup marked as leaving while it stays open.
    leaving_ = true;
    Ref<ResultPopup> self(this);
    ui->StartFadeScreen([self, closeFirst, then = std::move(then)] {
        if (ResultPopup* p = self; p && closeFirst) p->OnClose();
        // Both are looked up again because the callback runs later than the press. If either is
        // gone, `then` is skipped, even though the popup may already be closed.
        ScreenFlow* ui = ScreenFlow::Current();
        LevelFlow* gc = LevelFlow::Current();
        if (gc && ui) then(self.get(), *gc, *ui);
    });
}

void ResultPopup::OnClickHome() {
    // Passes false because the popup is to stay until the level is destroyed and the interstitial
    // requested; it closes itself just before the list opens.
    LeaveUnderFade(false, [](ResultPopup* p, LevelFlow& gc, ScreenFlow& ui) {
        gc.DestroyLevel();
        gc.ShowInterstitialPastLevel3(InterstitialPosition::BackToMainMenu);
        if (p) p->OnClose();
        ui.OpenLevelList(false);
        if (SoundManager* sm = SoundManager::instance) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    });
}

// The caller names the replay method, as LosePopup does with RePlayOnLose, and the steps around it
// stay the same.
void ResultPopup::ReplayUnderFade(void (LevelFlow::*replay)()) {
    LeaveUnderFade(true, [replay](ResultPopup*, LevelFlow& gc, ScreenFlow& ui) {
        (gc.*replay)();
        gc.ShowInterstitialPastLevel3(InterstitialPosition::NextButtonClick);
        ui.OpenHud();
    });
}

void ResultPopup::NextLevelUnderFade() {
    LeaveUnderFade(true, [](ResultPopup*, LevelFlow& gc, ScreenFlow& ui) {
        // With 80 levels, level 42 goes on to the next one. Level 80 does so only while
        // PlaysBeforeLastLevel holds; otherwise the other branch starts the game over.
        if (gc.CurrentLevelId() != SectionSettings::TotalLevel || gc.PlaysBeforeLastLevel()) {
            gc.NextLevel();
            gc.ShowInterstitialPastLevel3(InterstitialPosition::NextButtonClick);
            ui.OpenHud();
        } else {
            // The last level is done: the game starts over from the list.
            gc.SetCurrentLevelId(1);
            gc.DestroyLevel();
            // The flow and the stored settings each keep a current level, so both are set back to
            // 1.
            SectionSettings::SetCurrentLevel(1);
            ui.OpenLevelList(true);
        }
    });
}

} // namespace lq
