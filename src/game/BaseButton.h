#pragma once
#include "platform/core/GameObject.h"
#include "platform/reflect/Reflect.h"

namespace lq {

/// A press animation for buttons: grow to percentScale % and back (0.05 s each way), then act.
class BaseButton : public Component {
  public:
    /// Invoked once the press animation has finished: the button's real action.
    UiEvent completedAnimCallback;
    float percentScale = 110;
    bool isAnimRun = false;
    bool isSound = true;

    /// Wired to the button's click. Presses during a running animation are ignored.
    void ButtonClick();
};

} // namespace lq
