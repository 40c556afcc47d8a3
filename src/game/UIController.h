#pragma once
#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

class ListLevel;
class GamePlay;
class WinPopup;
class LosePopup;
class CrossAdsEvent;

/// Holds the screens together: the screen state, the screen references and the three transitions.
class UIController : public Component {
  public:
    enum class State : int { None = 0, Play = 1 };

    static Ref<UIController> instance;
    State currentState = State::None;
    Ref<ListLevel> listLevel;
    Ref<GamePlay> gamePlay;
    Ref<WinPopup> winPopup;
    Ref<LosePopup> losePopup;
    Ref<GameObject> hintObj;
    Ref<GameObject> backgroundObj;
    Ref<GameObject> captureCanvas;
    Ref<Image> panelPopup;
    Ref<RectTransform> whiteBottomImage;
    Ref<Image> fadeScreen;
    Ref<GameObject> impact;
    Ref<CrossAdsEvent> crossAdsWinPopup, crossAdsLosePopup;

    int ExecutionOrder() const override { return -100; }
    void Awake() override;
    void Start() override;

    void StartFadeScreen(Callback callback);
    void EndFadeScreen();
    void FadeInPanel();
    void FadeInPanelForLoading();
    void FadeOutPanel();
    void ShowWhiteImage();
    void HideWhiteImage();
    void ChangeWhiteImageSizeForIphoneX(float bottomSize);

  private:
    Routine FadeIn(Ref<Image> image, float time, Callback callback);
    Routine FadeOut(Ref<Image> image, float time, Callback onComplete);
};

} // namespace lq
