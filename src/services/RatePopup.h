#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// The rating popup: its panel pops in from zero scale over the dimming panel.
class RatePopup : public Component {
  public:
    /// The popup's panel, scaled 0 → 1 when it opens.
    Ref<GameObject> container;

    void OnOpen();
    void Show();
    void OnClose();
    /// Stores the rated flag, opens the store page and closes.
    void OnRateButtonClick();
};

} // namespace lq
