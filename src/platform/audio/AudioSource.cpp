/*
 * Plays a component's own sound and any number of overlapping one-shots, tracking each as a Voice.
 * Start hands the clip to AudioSystem and keeps the returned channel and serial, which later calls
 * use to stop the sound or change its volume. Whether a voice still sounds is worked out from game
 * time and clip length, not asked of the mixer, so the answers are the same with no device.
 * SyncVoices drops finished voices and passes on volume changes.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

namespace lq {

LQ_REFLECT(AudioSource) {
    Reflect<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop);
}

// AudioSystem keeps the raw pointer, so the destructor has to remove it again.
AudioSource::AudioSource() {
    AudioSystem::RegisterSource(this);
}

AudioSource::~AudioSource() {
    Stop();
    AudioSystem::UnregisterSource(this);
}

void AudioSource::OnEnable() {
    // Makes sure the scene has an AudioSystem, whose LateStep drives SyncVoices.
    if (Scene* s = gameObject()->scene()) s->GetOrAddSystem<AudioSystem>();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// A 1.5 second clip started at game time 10 sounds until just before 11.5; a loop ignores its end
// time.
bool AudioSource::Sounding(const Voice& v) const {
    return v.loop || Time::timeAsDouble() < v.end;
}

// Needs a non-null clip. If the mixer cannot play it, the voice gets channel -1 but is still timed
// and logged like any other.
AudioSource::Voice AudioSource::Start(const std::shared_ptr<AudioClip>& c, bool looping, float scale,
                                      bool oneShot) {
    Voice v;
    v.clip = c;
    v.loop = looping;
    v.scale = scale;
    v.start = Time::timeAsDouble();
    v.end = v.start + c->length();
    AudioSystem::EnsureDevice();
    // Remembers the volume given to the mixer, so SyncVoices can skip voices whose volume has not
    // changed.
    v.applied = Effective(scale);
    v.channel = c->music() ? AudioSystem::PlayMusic(c->music(), looping, v.applied, v.serial)
                           : AudioSystem::PlayVoice(c->chunk(), looping, v.applied, v.serial);
    AudioLog::Record(
        {gameObject() ? gameObject()->name : std::string(), c->name, oneShot, volume * scale, v.start});
    return v;
}

// The channel may have gone to another sound by now; StopVoice compares the serial and then does
// nothing.
void AudioSource::Halt(Voice& v) {
    AudioSystem::StopVoice(v.channel, v.serial);
    v.channel = -1;
    v.serial = 0;
}

// Clip and loop setting are copied into the voice, so changing those fields later affects only the
// next Play.
void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    if (hasMain_) Halt(main_);
    main_ = Start(clip, loop, 1.0f, false);
    hasMain_ = true;
}

void AudioSource::Stop() {
    if (hasMain_) Halt(main_);
    hasMain_ = false;
    main_ = Voice{};
    for (auto& v : shots_)
        Halt(v);
    shots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    // Forget finished one-shots first so a busy effects source does not keep a growing list.
    std::erase_if(shots_, [this](const Voice& v) { return !Sounding(v); });
    shots_.push_back(Start(oneShot, false, volumeScale, true));
}

bool AudioSource::isPlaying() const {
    if (hasMain_ && Sounding(main_)) return true;
    return std::any_of(shots_.begin(), shots_.end(), [this](const Voice& v) { return Sounding(v); });
}

float AudioSource::time() const {
    if (!hasMain_ || !Sounding(main_)) return 0;
    double t = Time::timeAsDouble() - main_.start;
    float len = main_.clip ? main_.clip->length() : 0;
    // A 2 second loop started 5 seconds ago reports 1. The length test avoids fmod by zero, which
    // gives NaN.
    if (main_.loop && len > 0) t = std::fmod(t, double(len));
    return float(t);
}

// Finished voices are dropped first, without halting, so volumes are pushed only for sounds still
// running. Comparing with `applied` catches changes to both `volume` and `mute`.
void AudioSource::SyncVoices() {
    if (hasMain_ && !Sounding(main_)) {
        hasMain_ = false;
        main_ = Voice{};
    }
    std::erase_if(shots_, [this](const Voice& v) { return !Sounding(v); });
    auto push = [this](Voice& v) {
        float e = Effective(v.scale);
        if (e != v.applied) {
            AudioSystem::SetVoiceVolume(v.channel, v.serial, e);
            v.applied = e;
        }
    };
    if (hasMain_) push(main_);
    for (auto& v : shots_)
        push(v);
}

} // namespace lq
