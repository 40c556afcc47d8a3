#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// Shrinks its object on screens narrower than 9:16 (by the screen ratio) when created; never grows it.
class ScaleLevelPlay : public Component {
  public:
    void Awake() override;
};

} // namespace lq
