#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// Scales its object by the screen ratio (width / height) / 0.5625 when created; z becomes 1.
class ScaleScreen : public Component {
  public:
    void Awake() override;
    /// (screen width / screen height) / 0.5625 in single precision: 1 on a 9:16 portrait screen.
    static float ScreenRatio();
};

} // namespace lq
