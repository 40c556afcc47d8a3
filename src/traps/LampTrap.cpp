/*
 * Runs one endless coroutine that waits, flips isOn and applies the new state to sprites and
 * colliders. Nothing is applied before the first flip, so the level must author both to match
 * isOn.
 */
#include "traps/LampTrap.h"

#include "platform/physics/Collider.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/SpriteRenderer.h"

namespace lq {

LQ_REFLECT(LampTrap) {
    Reflect<LampTrap>("LampTrap")
        .field("timeDelay", &LampTrap::timeDelay)
        .field("objLamp", &LampTrap::objLamp)
        .field("colliderLamp", &LampTrap::colliderLamp)
        .field("isOn", &LampTrap::isOn)
        .field("timeFirst", &LampTrap::timeFirst)
        .field("timeOn", &LampTrap::timeOn)
        .field("timeOff", &LampTrap::timeOff);
}

// Zero counts as a set length. With timeFirst 1, timeOn 2, timeOff -1, timeDelay 3 and isOn false,
// the lamps light at 1 s, go dark at 3 s and light again at 6 s.
float LampTrap::WaitBeforeSwitch(bool first) const {
    float own = isOn ? timeOn : timeOff;
    if (first && timeFirst >= 0) own = timeFirst;
    return own >= 0 ? own : timeDelay;
}

void LampTrap::Start() {
    StartCoroutine(IEOnOff());
}

Routine LampTrap::IEOnOff() {
    for (bool first = true;; first = false) {
        co_await WaitSeconds(WaitBeforeSwitch(first));
        bool on = !isOn;
        for (auto& r : objLamp)
            if (r) r->FadeTo(on ? 1.0f : 0.0f, 0.3f);
        for (auto& c : colliderLamp)
            if (c) c->SetEnabled(on);
        isOn = on;
    }
}

} // namespace lq
