#pragma once
#include "platform/core/GameObject.h"

namespace lq {

/// On the impact marker: every showing of the marker plays the trap-touch sound.
class ImpactPlayAudio : public Component {
  public:
    void OnEnable() override;
};

} // namespace lq
