#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// A row of blinking lamps: off at start, switching every `timeDelay` seconds. The sprites fade
/// their alpha over 0.3 s; the colliders switch at once.
class LampTrap : public Component {
  public:
    float timeDelay = 3;
    std::vector<Ref<SpriteRenderer>> objLamp;
    std::vector<Ref<Collider>> colliderLamp;
    bool isOn = false;

    void Start() override;
    /// Runs for the life of the component.
    Routine IEOnOff();
};

} // namespace lq
