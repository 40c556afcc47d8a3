#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// Removes its object once it has fallen below the level (world y under −200).
class OutDestroyer : public Component {
  public:
    void Update() override;
};

} // namespace lq
