#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// One button of the level list: passed, frontier or locked, and its content culled off-band.
class ItemLevel : public Component {
  public:
    int ID = 0;
    Ref<Button> button;
    Ref<Text> idText;
    Ref<Image> bgImage;
    std::shared_ptr<Sprite> bgImagePass, bgImageLock, bgImageProcessing;
    Ref<GameObject> iconProcessing, iconLocked, iconPassed;
    Ref<GameObject> container;
    bool showInUI = false;

    /// Level `id` (1 to TotalLevel): label, then the look from the stored LastLevel.
    void Init(int id);
    void UpdateUI();
    /// Starts the level behind a screen fade (wired to the button's click); a locked level shakes
    /// its tile instead.
    void OnLevelButtonClick();
    bool IsLocked() const;
    /// A short head-shake of the tile (a tap on a locked level).
    void Shake();
    void ShowByOptimize();
    void HideByOptimize();

  private:
    void UpdateItem();
    bool shaking_ = false;
};

} // namespace lq
