/*
 * Chooses the opening screen, passes calls on to the panels and runs the fades. Code elsewhere
 * reaches it through ScreenFlow::locate, which returns the instance that Awake fills. The
 * full-screen image fades by tween and the popup panel by coroutine, and both switch their object
 * on before fading in and off after fading out. Scene references may be empty: each method tests
 * the one it needs and otherwise skips that step.
 */
#include "game/UIController.h"

#include "audio/SoundManager.h"
#include "game/GameController.h"
#include "game/GamePlay.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/WinPopup.h"
#include "services/CrossAdsEvent.h"

namespace lq {

Ref<UIController> UIController::instance;

namespace {
// The folders below the game reach the screens' controller through ScreenFlow.
[[maybe_unused]] const bool kProvidesScreenFlow = [] {
    // Installed during static initialisation, before a controller exists. The lambda reads
    // `instance` at each call, so it gives null until Awake has run.
    ScreenFlow::locate = []() -> ScreenFlow* { return UIController::instance.get(); };
    return true;
}();
} // namespace

void UIController::ShowBackground() {
    if (GameObject* bg = backgroundObj) bg->SetActive(true);
}

void UIController::SetCaptureCanvasActive(bool active) {
    if (GameObject* canvas = captureCanvas) canvas->SetActive(active);
}

void UIController::ShowCrossPromotion(bool winPopup) {
    // The flag picks the slot: true the win popup's, false the lose popup's. An empty slot makes
    // the call do nothing.
    if (CrossAdsEvent* slot = winPopup ? crossAdsWinPopup.get() : crossAdsLosePopup.get())
        slot->ShowCrossAds();
}

void UIController::HideCrossPromotion(bool winPopup) {
    if (CrossAdsEvent* slot = winPopup ? crossAdsWinPopup.get() : crossAdsLosePopup.get())
        slot->HideCrossAds();
}

void UIController::OpenHud() {
    if (GamePlay* hud = gamePlay) hud->OnOpen();
}

void UIController::OpenLevelList(bool scrollToLast) {
    if (ListLevel* list = listLevel) list->OnOpen(scrollToLast);
}

void UIController::CloseLevelList() {
    if (ListLevel* list = listLevel) list->OnClose();
}

LQ_REFLECT(UIController) {
    // These names and numbers repeat the State enum in the header and have to change together with
    // it.
    ReflectEnum<UIController::State>({{"None", 0}, {"Play", 1}});
    Reflect<UIController>("UIController")
        .field("currentState", &UIController::currentState)
        .field("listLevel", &UIController::listLevel)
        .field("gamePlay", &UIController::gamePlay)
        .field("winPopup", &UIController::winPopup)
        .field("losePopup", &UIController::losePopup)
        .field("hintObj", &UIController::hintObj)
        .field("backgroundObj", &UIController::backgroundObj)
        .field("captureCanvas", &UIController::captureCanvas)
        .field("panelPopup", &UIController::panelPopup)
        .field("whiteBottomImage", &UIController::whiteBottomImage)
        .field("fadeScreen", &UIController::fadeScreen)
        .field("impact", &UIController::impact)
        .field("crossAdsWinPopup", &UIController::crossAdsWinPopup)
        .field("crossAdsLosePopup", &UIController::crossAdsLosePopup)
        .method("FadeInPanel", &UIController::FadeInPanel)
        .method("FadeInPanelForLoading", &UIController::FadeInPanelForLoading)
        .method("FadeOutPanel", &UIController::FadeOutPanel)
        .method("ShowWhiteImage", &UIController::ShowWhiteImage)
        .method("HideWhiteImage", &UIController::HideWhiteImage)
        .method("ChangeWhiteImageSizeForIphoneX", &UIController::ChangeWhiteImageSizeForIphoneX);
}

namespace {
// About 0.745: the panel stays partly transparent at the end of its fade in.
constexpr float kPanelOpacity = 190.0f / 255.0f;
constexpr float kFadeTime = 0.5f;
} // namespace

void UIController::Awake() {
    // The first controller to wake keeps the slot; a later one leaves it alone.
    if (!instance) instance = this;
    Time::SetTargetFrameRate(60);
}

void UIController::Start() {
    GameController* gc = GameController::instance;
    SoundManager* sm = SoundManager::instance;
    // Level 80, the last one, opens the list instead of loading. Without a GameController the
    // other branch runs: the in-level panel opens and no level is loaded.
    if (gc && gc->currentLevelID == SectionSettings::TotalLevel) {
        if (ListLevel* list = listLevel) list->OnOpen(false);
        if (GamePlay* hud = gamePlay) hud->gameObject()->SetActive(false);
        if (sm) sm->PlayBackgroundSound(sm->listMusicSelectLevel);
    } else {
        if (gc) gc->LoadLevel(SectionSettings::CurrentLevel());
        if (GamePlay* hud = gamePlay) hud->OnOpen();
        if (sm) sm->PlayBackgroundSound(sm->listMusicGamePlay);
    }
}

// Takes 0.5 s to reach full opacity, then starts the fade back and invokes the callback in the
// same completion. The callback therefore runs as the fade back begins, not after it.
void UIController::StartFadeScreen(Callback callback) {
    Image* img = fadeScreen;
    if (!img) {
        // Without a fade image the change still has to happen.
        Invoke(callback);
        return;
    }
    img->gameObject()->SetActive(true);
    Ref<UIController> self(this);
    img->DOFade(1.0f, kFadeTime).SetEase(Ease::InBack).OnComplete([self, callback] {
        // Only the fade back depends on the controller still being there; the callback is invoked
        // either way.
        if (UIController* ui = self) ui->EndFadeScreen();
        Invoke(callback);
    });
}

// Starts the fade back and returns at once. The image is switched off when the tween completes,
// which is why StartFadeScreen switches it on each time.
void UIController::EndFadeScreen() {
    Image* img = fadeScreen;
    if (!img) return;
    Ref<Image> ref(img);
    img->DOFade(0.0f, kFadeTime).SetEase(Ease::OutBack).OnComplete([ref] {
        if (Image* i = ref) i->gameObject()->SetActive(false);
    });
}

void UIController::FadeInPanel() {
    Image* img = panelPopup;
    if (!img) return;
    img->gameObject()->SetActive(true);
    // FadeIn begins at alpha 0 whatever the panel showed before, and no callback is wanted at the
    // end.
    StartCoroutine(FadeIn(img, 0.25f, nullptr));
}

void UIController::FadeInPanelForLoading() {
    Image* img = panelPopup;
    if (!img) return;
    img->gameObject()->SetActive(true);
    StartCoroutine(FadeIn(img, 0.1f, nullptr));
}

void UIController::FadeOutPanel() {
    Image* img = panelPopup;
    if (!img) return;
    Ref<Image> ref(img);
    StartCoroutine(FadeOut(img, 0.25f, [ref] {
        // The image is looked up again because it may have been destroyed during the last wait of
        // FadeOut, which still invokes this.
        if (Image* i = ref) i->gameObject()->SetActive(false);
    }));
}

void UIController::ShowWhiteImage() {
    if (RectTransform* r = whiteBottomImage) r->gameObject()->SetActive(true);
}

void UIController::HideWhiteImage() {
    if (RectTransform* r = whiteBottomImage) r->gameObject()->SetActive(false);
}

void UIController::ChangeWhiteImageSizeForIphoneX(float bottomSize) {
    RectTransform* r = whiteBottomImage;
    if (!r) return;
    // Changes the height only; the width stays as it is.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, bottomSize);
}

// Raises alpha linearly from 0 to kPanelOpacity: halfway through a 0.25 s fade it is about 0.37. A
// `time` of 0 skips the loop, and so the division, and sets the final value at once. If the image
// goes away, the routine ends without invoking the callback.
Routine UIController::FadeIn(Ref<Image> image, float time, Callback callback) {
    if (!image) co_return;
    Color c = image->color;
    float elapsed = 0;
    const float target = kPanelOpacity;
    while (elapsed < time) {
        // Tested again on each pass, since the image can be destroyed while the routine waits for
        // the next frame.
        if (!image) co_return;
        c.a = Mathf::Lerp(0, target, elapsed / time);
        image->color = c;
        elapsed += Time::deltaTime();
        co_await NextFrame();
    }
    if (!image) co_return;
    // The loop stops once `elapsed` reaches `time`, so its last write usually falls short of the
    // target; this sets it exactly.
    c.a = target;
    image->color = c;
    Invoke(callback);
}

// Fades from the alpha the image has now, so a panel that is only partly faded in does not jump.
// The loop ends without writing an alpha for progress 1; hiding the object is left to
// `onComplete`.
Routine UIController::FadeOut(Ref<Image> image, float time, Callback onComplete) {
    if (!image) co_return;
    const float start = image->color.a;
    float progress = 0;
    do {
        if (!image) co_return;
        Color c = image->color;
        c.a = Mathf::Lerp(start, 0, Mathf::Clamp01(progress));
        image->color = c;
        co_await NextFrame();
        // Progress is a share of the whole fade: a 0.05 s frame in a 0.25 s fade adds 0.2.
        progress += Time::deltaTime() / time;
    } while (progress < 1);
    Invoke(onComplete);
}

} // namespace lq
