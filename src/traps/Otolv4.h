#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// The car crossing the street: drives linearly to world x `posx` in 5 s, jumps back to where it
/// started and drives again, for ever.
class Otolv4 : public Component {
  public:
    float posx = 0;
    Vector2 posStart{};

    void Start() override;
    /// One drive; its completion starts the next.
    void Move();
};

} // namespace lq
