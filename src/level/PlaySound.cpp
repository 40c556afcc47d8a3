/*
 * Hands the clip to the shared sound manager on every enable; without a manager instance the
 * activation stays silent.
 */
#include "level/PlaySound.h"

#include "audio/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(PlaySound) {
    Reflect<PlaySound>("PlaySound").field("audioClip", &PlaySound::audioClip);
}

void PlaySound::OnEnable() {
    if (SoundManager::instance) SoundManager::instance->PlayAudioClip(audioClip);
}

} // namespace lq
