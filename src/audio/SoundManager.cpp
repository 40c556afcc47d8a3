/*
 * Plays the music and the effects through separate audio sources, as far as the sound setting
 * allows. Awake settles which manager is the shared instance and reads the stored setting. Music
 * changes run as one coroutine at a time, IEFadeInSound, which lowers the volume, calls back to
 * swap or stop the clip, then raises it again. Most effects pass through PlayAudioClip, where the
 * setting and a missing clip are checked.
 */
#include "audio/SoundManager.h"

#include "gamecore/SectionSettings.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"

namespace lq {

Ref<SoundManager> SoundManager::instance;

// The strings are the registered keys, so they must be kept in step with the members by hand. The
// run-time state (volume, setting, fade handle) is left out, and the methods listed take no
// arguments.
LQ_REFLECT(SoundManager) {
    Reflect<SoundManager>("SoundManager")
        .field("listMusicGamePlay", &SoundManager::listMusicGamePlay)
        .field("listMusicSelectLevel", &SoundManager::listMusicSelectLevel)
        .field("listDialogWin", &SoundManager::listDialogWin)
        .field("listDialogLose", &SoundManager::listDialogLose)
        .field("audioSource", &SoundManager::audioSource)
        .field("backgroundSound", &SoundManager::backgroundSound)
        .field("nextPageLevelAudioSource", &SoundManager::nextPageLevelAudioSource)
        .field("choiceLevel", &SoundManager::choiceLevel)
        .field("hintButton", &SoundManager::hintButton)
        .field("mainButton", &SoundManager::mainButton)
        .field("rollBack", &SoundManager::rollBack)
        .field("slide", &SoundManager::slide)
        .field("touchTrap", &SoundManager::touchTrap)
        .method("StopMusicSound", &SoundManager::StopMusicSound)
        .method("UpdateMusicBG", &SoundManager::UpdateMusicBG)
        .method("PlayWin", &SoundManager::PlayWin)
        .method("PlayLose", &SoundManager::PlayLose)
        .method("PlayRollBack", &SoundManager::PlayRollBack)
        .method("PlayTouchTrap", &SoundManager::PlayTouchTrap)
        .method("PlaySlide", &SoundManager::PlaySlide)
        .method("PlayNextPageLevel", &SoundManager::PlayNextPageLevel)
        .method("UpdateVolume", &SoundManager::UpdateVolume);
}

namespace {
// An empty list gives a null clip, which PlayAudioClip ignores.
SoundManager::Clip Pick(const std::vector<SoundManager::Clip>& list) {
    if (list.empty()) return nullptr;
    return list[size_t(GameRandom::Range(int(list.size())))];
}
} // namespace

// Changes the flag and the stored setting together but leaves running music alone; UpdateMusicBG
// applies the new value to it.
void SoundManager::SetSoundEnable(bool value) {
    soundEnable = value;
    SectionSettings::SetSoundEnable(value);
}

void SoundManager::Awake() {
    if (!instance) {
        instance = this;
        // Keeps the first manager, and the music it plays, across scene changes.
        GameObject::DontDestroyOnLoad(gameObject());
    } else if (instance.get() != this) {
        // A second manager never lives; destroyed at the end of the frame because the scene may be
        // in the middle of waking this very tree.
        Scene::Destroy(gameObject());
    }
    soundEnable = SectionSettings::SoundEnable();
}

void SoundManager::Start() {
    volSound = 1;
    if (AudioSource* music = backgroundSound) music->volume = volSound;
}

// With no clip set, the music starts at once without a fade. Otherwise the current clip fades out
// over one second and a new pick fades in over the next.
void SoundManager::PlayBackgroundSound(const std::vector<Clip>& listBg) {
    if (!soundEnable) return;
    AudioSource* music = backgroundSound;
    if (!music) return;
    // StopMusicSound clears the clip halfway through its fade. A call after that point starts the
    // new music here, and the rest of that fade brings its volume up.
    if (!music->clip) {
        music->clip = Pick(listBg);
        music->Play();
        return;
    }
    // Two fades at once would both write the volume, and a pending stop would still silence the
    // new music.
    if (coFadeBackgroundSound) StopCoroutine(coFadeBackgroundSound);
    Ref<AudioSource> source(music);
    // The callback runs about a second after this call returns, so it holds its own copy of the
    // list instead of the caller's reference.
    std::vector<Clip> list = listBg;
    coFadeBackgroundSound = StartCoroutine(IEFadeInSound(source, 2.0f, [source, list] {
        if (AudioSource* s = source) {
            s->clip = Pick(list);
            s->Play();
        }
    }));
}

// Works even with sound switched off, since UpdateMusicBG relies on it to silence the music then.
void SoundManager::StopMusicSound() {
    AudioSource* music = backgroundSound;
    if (!music) return;
    if (coFadeBackgroundSound) StopCoroutine(coFadeBackgroundSound);
    Ref<AudioSource> source(music);
    coFadeBackgroundSound = StartCoroutine(IEFadeInSound(source, 2.0f, [source] {
        if (AudioSource* s = source) {
            s->Stop();
            // A null clip is what tells PlayBackgroundSound that there is nothing to fade out.
            s->clip = nullptr;
        }
    }));
}

void SoundManager::UpdateMusicBG() {
    if (soundEnable)
        PlayBackgroundSound(listMusicSelectLevel);
    else
        StopMusicSound();
}

Routine SoundManager::IEFadeInSound(Ref<AudioSource> source, float duration, Callback callback) {
    const float half = duration / 2;
    float t = 0;
    while (t < half) {
        t += Time::deltaTime();
        if (AudioSource* s = source) s->volume = Mathf::Lerp(volSound, 0, t / half);
        co_await NextFrame();
    }
    if (AudioSource* s = source) s->volume = 0;
    // Runs at volume 0, so the change of clip is not heard as a cut.
    Invoke(callback);
    t = 0;
    while (t < half) {
        t += Time::deltaTime();
        if (AudioSource* s = source) s->volume = Mathf::Lerp(0, volSound, t / half);
        co_await NextFrame();
    }
    if (AudioSource* s = source) s->volume = 1;
}

void SoundManager::PlayAudioClip(const Clip& audio) {
    if (!soundEnable || !audio) return;
    if (AudioSource* fx = audioSource) fx->PlayOneShot(audio, volSound);
}

void SoundManager::PlayRandomAudioClip(const std::vector<Clip>& listAudioClip) {
    // Checked here as well as in PlayAudioClip, so that no random number is drawn while sound is
    // off.
    if (!soundEnable) return;
    PlayAudioClip(Pick(listAudioClip));
}

void SoundManager::PlayWin() {
    PlayRandomAudioClip(listDialogWin);
}
void SoundManager::PlayLose() {
    PlayRandomAudioClip(listDialogLose);
}
void SoundManager::PlayRollBack() {
    PlayAudioClip(rollBack);
}
void SoundManager::PlayTouchTrap() {
    PlayAudioClip(touchTrap);
}

// Skipped while the shared effects source is busy, so repeated calls during a drag do not pile up;
// other effects on that source hold it back too.
void SoundManager::PlaySlide() {
    AudioSource* fx = audioSource;
    if (fx && fx->isPlaying()) return;
    PlayAudioClip(slide);
}

// Uses its own source and that source's own clip, so a page sound that is still playing is not
// restarted.
void SoundManager::PlayNextPageLevel() {
    AudioSource* page = nextPageLevelAudioSource;
    if (!soundEnable || !page || page->isPlaying()) return;
    page->Play();
}

// The sound setting is tested when the wait ends, not when the delay is requested.
Routine SoundManager::PlaySoundDelay(float timeDelay, Clip audio) {
    co_await WaitSeconds(timeDelay);
    PlayAudioClip(audio);
}

void SoundManager::UpdateVolume() {
    volSound = 1;
    if (AudioSource* music = backgroundSound) music->volume = volSound;
}

} // namespace lq
