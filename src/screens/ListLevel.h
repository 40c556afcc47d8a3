#pragma once
#include <memory>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

class ItemLevel;

/// The level list: 80 buttons in a scroll view, the sound switch and the settings group.
class ListLevel : public Component {
  public:
    Ref<ScrollRect> scrollRect;
    Ref<GameObject> levelUIContainer;
    Ref<GameObject> itemLevelTemplate;
    std::vector<Ref<ItemLevel>> listItemLevel;
    Ref<GameObject> topPivot, bottomPivot;
    Ref<Image> soundImage;
    std::shared_ptr<Sprite> soundEnableSprite, soundDisableSprite;
    std::vector<Ref<GameObject>> listSettingButton;
    Ref<GameObject> container;
    bool isInit = false;
    float height = 0;
    bool settingGroupShowing = false;
    bool isPlaySettingAnim = false;

    void OnOpen(bool scrollToLast);
    void OnClose();
    void UpdateCurrentLevel(int id);
    void OnChangeValue();
    void OnBeginDrag();
    void OnSoundButtonClick();
    void OnSettingButtonClick();
    void ResetZoomSetting();
    void ChangeScrollViewSizeForIphoneX(float bottomSize);

  private:
    void Init();
    void UpdateUI();
    void UpdateSoundState();
    void ZoomInSetting();
    void ZoomOutSetting();
    /// The settings buttons play their tween `tweenId`; presses wait until it is over (0.5 s).
    void PlaySettingTweens(bool showing, const char* tweenId);
};

} // namespace lq
