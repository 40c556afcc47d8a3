/*
 * Declares the component that owns the game's music and effects. The sources and clip lists are
 * filled in through reflection, while the volume, the on/off flag and the fade handle are state
 * that its methods share.
 */
#pragma once
#include <memory>
#include <vector>

#include "platform/Forward.h"
#include "platform/core/Callback.h"
#include "platform/core/GameObject.h"
#include "platform/routine/Routine.h"

namespace lq {

/// Music with cross-fades, one-shot effects and the sound on/off setting.
class SoundManager : public Component {
  public:
    // Set by the first manager to wake; empty until then.
    static Ref<SoundManager> instance;
    using Clip = std::shared_ptr<AudioClip>;

    std::vector<Clip> listMusicGamePlay;
    std::vector<Clip> listMusicSelectLevel;
    std::vector<Clip> listDialogWin;
    std::vector<Clip> listDialogLose;
    Ref<AudioSource> audioSource;
    Ref<AudioSource> backgroundSound;
    Ref<AudioSource> nextPageLevelAudioSource;
    Clip choiceLevel, hintButton, mainButton, rollBack, slide, touchTrap;
    float volSound = 1;
    // A working copy of the stored setting, read in Awake and written through SetSoundEnable.
    bool soundEnable = true;
    // The latest music fade, kept so that a new one can stop it first.
    RoutineHandle coFadeBackgroundSound;

    bool SoundEnable() const { return soundEnable; }
    void SetSoundEnable(bool value);

    void Awake() override;
    void Start() override;
    void PlayBackgroundSound(const std::vector<Clip>& listBg);
    void StopMusicSound();
    void UpdateMusicBG();
    void PlayAudioClip(const Clip& audio);
    void PlayRandomAudioClip(const std::vector<Clip>& listAudioClip);
    void PlayWin();
    void PlayLose();
    void PlayRollBack();
    void PlayTouchTrap();
    void PlaySlide();
    void PlayNextPageLevel();
    // The clip is taken by value because the routine resumes after the caller has returned.
    Routine PlaySoundDelay(float timeDelay, Clip audio);
    void UpdateVolume();

  private:
    Routine IEFadeInSound(Ref<AudioSource> source, float duration, Callback callback);
};

} // namespace lq
