/*
 * Plays the trap-touch sound on each enable through the shared SoundManager, staying silent when
 * none exists.
 */
#include "level/ImpactPlayAudio.h"

#include "audio/SoundManager.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(ImpactPlayAudio) {
    Reflect<ImpactPlayAudio>("ImpactPlayAudio");
}

void ImpactPlayAudio::OnEnable() {
    if (SoundManager::instance) SoundManager::instance->PlayTouchTrap();
}

} // namespace lq
