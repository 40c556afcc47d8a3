#pragma once
#include <memory>

#include "platform/Forward.h"
#include "platform/core/GameObject.h"

namespace lq {

/// The level's own win and fail sounds, played on the level's own source (each replaces whatever
/// that source was playing). Silent while the sound setting is off or without a source.
class LevelSound : public Component {
  public:
    Ref<AudioSource> audioSource;
    std::shared_ptr<AudioClip> sfxWin, sfxFail, sfxFail2, sfxFail3;
    /// Once set the second fail sound plays sfxFail3 instead of sfxFail2.
    bool CheckSound3 = false;

    void PlayWinSound();
    void PlayFailSound();
    void PlayFailSound2();

  private:
    void PlayClip(const std::shared_ptr<AudioClip>& clip);
};

} // namespace lq
