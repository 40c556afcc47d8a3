#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// Plays its clip through the sound manager each time its object becomes active.
class PlaySound : public Component {
  public:
    std::shared_ptr<AudioClip> audioClip;

    void OnEnable() override;
};

} // namespace lq
