#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace lq {

class AudioClip;

/// Plays clips on the mixer. `Play` plays `clip` as the source's own sound (replacing whatever it
/// played before); `PlayOneShot` starts an extra sound that overlaps everything else on its own
/// channel. `isPlaying` is decided by game time and clip length (deterministic headless); loops
/// play until stopped. Changing `volume` reaches the playing sounds by the end of the frame.
/// Disabling the component or deactivating its object stops it. Main thread only.
class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    /// 0..1, multiplied into every sound of this source.
    float volume = 1;
    bool loop = false;
    /// Plays `clip` when the component is enabled (on creation or re-activation).
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void Stop();
    /// `volumeScale` multiplies `volume` for this sound only. Ignored with a null clip.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    /// The own sound or any one-shot is still sounding (in game time).
    bool isPlaying() const;
    /// Seconds into the own sound (0 when stopped).
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Pushes volume changes to the mixer and forgets finished sounds (AudioSystem, once a frame).
    void SyncVoices();

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        int channel = -1;
        uint64_t serial = 0;
        double start = 0;
        double end = 0;
        float scale = 1;
        bool loop = false;
        float applied = -1;
    };
    bool Sounding(const Voice& v) const;
    Voice Start(const std::shared_ptr<AudioClip>& c, bool looping, float scale, bool oneShot);
    void Halt(Voice& v);
    float Effective(float scale) const { return mute ? 0.0f : volume * scale; }

    Voice main_;
    bool hasMain_ = false;
    std::vector<Voice> shots_;
};

} // namespace lq
