/*
 * Declares the component that implements ScreenFlow, so callers below the game need only that
 * interface. It owns no screen: it holds references that reflection exposes by field name, and the
 * methods act on whichever of them are set.
 */
#pragma once
#include "gamecore/GameFlow.h"
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

// Only references to these are held here, so their full headers are needed just in the .cpp.
class ListLevel;
class GamePlay;
class WinPopup;
class LosePopup;
class CrossAdsEvent;

/// Holds the screens together: the screen state, the screen references and the three transitions.
class UIController : public Component, public ScreenFlow {
  public:
    enum class State : int { None = 0, Play = 1 };

    // Empty until the first controller's Awake.
    static Ref<UIController> instance;
    State currentState = State::None;
    Ref<ListLevel> listLevel;
    Ref<GamePlay> gamePlay;
    Ref<WinPopup> winPopup;
    Ref<LosePopup> losePopup;
    Ref<GameObject> hintObj;
    Ref<GameObject> backgroundObj;
    Ref<GameObject> captureCanvas;
    // Faded by the FadeIn and FadeOut coroutines, up to kPanelOpacity.
    Ref<Image> panelPopup;
    Ref<RectTransform> whiteBottomImage;
    // Faded by tween to full opacity and back; without it StartFadeScreen runs its callback
    // immediately.
    Ref<Image> fadeScreen;
    Ref<GameObject> impact;
    Ref<CrossAdsEvent> crossAdsWinPopup, crossAdsLosePopup;

    int ExecutionOrder() const override { return -100; }
    void Awake() override;
    void Start() override;

    void StartFadeScreen(Callback callback) override;
    // Second half of StartFadeScreen, which calls it on completion; not part of ScreenFlow.
    void EndFadeScreen();
    void FadeInPanel() override;
    void FadeInPanelForLoading() override;
    void FadeOutPanel() override;
    void ShowWhiteImage() override;
    void HideWhiteImage() override;
    void ChangeWhiteImageSizeForIphoneX(float bottomSize);

    // What the folders below the game ask of it.
    void LeavePlayState() override { currentState = State::None; }
    Ref<GameObject> ImpactMarker() const override { return impact; }
    void ShowBackground() override;
    void SetCaptureCanvasActive(bool active) override;
    void ShowCrossPromotion(bool winPopup) override;
    void HideCrossPromotion(bool winPopup) override;
    void OpenHud() override;
    void OpenLevelList(bool scrollToLast) override;
    void CloseLevelList() override;

  private:
    // The parameters are taken by value so that the suspended routine has its own copies after the
    // caller has returned.
    Routine FadeIn(Ref<Image> image, float time, Callback callback);
    Routine FadeOut(Ref<Image> image, float time, Callback onComplete);
};

} // namespace lq
