/*
 * Plays a level's win and fail clips through one AudioSource. The public methods only pick a clip;
 * PlayClip applies the sound setting and does the playing.
 */
#include "level/LevelSound.h"

#include "audio/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(LevelSound) {
    Reflect<LevelSound>("LevelSound")
        .field("audioSource", &LevelSound::audioSource)
        .field("sfxWin", &LevelSound::sfxWin)
        .field("sfxFail", &LevelSound::sfxFail)
        .field("sfxFail2", &LevelSound::sfxFail2)
        .field("sfxFail3", &LevelSound::sfxFail3)
        .field("CheckSound3", &LevelSound::CheckSound3);
}

void LevelSound::PlayWinSound() {
    PlayClip(sfxWin);
}
void LevelSound::PlayFailSound() {
    PlayClip(sfxFail);
}
void LevelSound::PlayFailSound2() {
    // CheckSound3 is read at the moment of the call, so a caller wanting the third clip sets it
    // first, as LevelContent::Lose does.
    PlayClip(CheckSound3 ? sfxFail3 : sfxFail2);
}

void LevelSound::PlayClip(const std::shared_ptr<AudioClip>& clip) {
    // Without a sound manager (a level running on its own) the setting reads as its default: on.
    if (SoundManager::instance && !SoundManager::instance->soundEnable) return;
    if (!audioSource) return;
    // All clips share this source, so the newly chosen clip replaces the one assigned before.
    audioSource->clip = clip;
    audioSource->Play();
}

} // namespace lq
