#pragma once
#include <vector>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// A row of blinking lamps: off at start, switching every `timeDelay` seconds. The sprites fade
/// their alpha over 0.3 s; the colliders switch at once. A level may give the lit and dark spells
/// their own lengths and move the first switch; left negative, each of them is `timeDelay`.
class LampTrap : public Component {
  public:
    float timeDelay = 3;
    std::vector<Ref<SpriteRenderer>> objLamp;
    std::vector<Ref<Collider>> colliderLamp;
    bool isOn = false;
    float timeFirst = -1; ///< wait before the first switch
    float timeOn = -1;    ///< how long the lamps stay lit
    float timeOff = -1;   ///< how long they stay dark

    /// The wait before the next switch, from the state the lamps are in now.
    float WaitBeforeSwitch(bool first) const;

    void Start() override;
    /// Runs for the life of the component.
    Routine IEOnOff();
};

} // namespace lq
