#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The level's own win and fail sounds.
class LevelSound : public Component {
public:
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> sfxWin, sfxFail, sfxFail2, sfxFail3;
    bool CheckSound3 = false;

    void PlayWinSound();
    void PlayFailSound();
    void PlayFailSound2();
};

} // namespace lq
