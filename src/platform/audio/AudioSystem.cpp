/*
 * Owns the audio device and hands out mixer channels to sounds. Each started sound gets a channel
 * number and a fresh serial, and the owner table records which serial holds which channel; stop
 * and volume requests are ignored unless both match. Music has a single stream with its own voice
 * number and owner. The device must have been opened with EnsureDevice before a sound is started,
 * otherwise the play calls return -1. All state sits in file-level statics shared by every scene.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace lq {

namespace {
// The music stream's voice number, beside the mixer's channels.
constexpr int kMusicVoice = 1 << 20;

bool g_paused = false; // the game is in the background: every sound is held
struct Device {
    bool allowed = true;
    // Set on the first attempt, so a machine without sound is not probed again for each clip;
    // Shutdown resets it.
    bool tried = false;
    uint64_t musicOwner = 0;
    bool open = false;
    std::string driver;
    std::vector<uint64_t> owner; // channel → serial of the voice playing there
    // Starts at 1 because 0 marks a free channel or a sound that did not start.
    uint64_t nextSerial = 1;
    std::vector<AudioSource*> sources;
};
// The function-local static is built on first use, so it is ready even for calls made during
// static initialisation.
Device& D() {
    static Device d;
    return d;
}
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

int ToMixVolume(float v) {
    // Adding 0.5 rounds to the nearest step: 0.3 × 128 = 38.4 becomes 38. Volumes outside 0..1 are
    // clamped.
    return std::clamp(int(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME);
}

// Channels are reused, so a number alone does not identify a sound. If serial 5 ended on channel 3
// and serial 9 now plays there, a request for (3, 5) is refused.
bool Owns(int channel, uint64_t serial) {
    auto& d = D();
    if (channel == kMusicVoice) return d.open && serial != 0 && d.musicOwner == serial;
    return d.open && channel >= 0 && channel < int(d.owner.size()) && d.owner[channel] == serial;
}
} // namespace

bool AudioSystem::EnsureDevice() {
    auto& d = D();
    if (d.open || d.tried || !d.allowed) return d.open;
    d.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); sounds are silent");
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("Audio: no audio device (") + Mix_GetError() + "); sounds are silent");
        // Undoes the subsystem start, since Shutdown does so only for an open device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    d.open = true;
    const char* drv = SDL_GetCurrentAudioDriver();
    d.driver = drv ? drv : "";
    // Sized by the number of channels the mixer reports, all marked free.
    d.owner.assign(size_t(Mix_AllocateChannels(kInitialChannels)), 0);
    return true;
}

void AudioSystem::SetDeviceAllowed(bool allowed) {
    D().allowed = allowed;
}

bool AudioSystem::deviceOpen() {
    return D().open;
}

std::string AudioSystem::driverName() {
    return D().driver;
}

// The flag is stored even with no device open, because PlayVoice and PlayMusic read it to hold
// sounds started during a pause.
void AudioSystem::SetPaused(bool paused) {
    g_paused = paused;
    if (!D().open) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

bool AudioSystem::paused() {
    return g_paused;
}

// Sources stay registered and nextSerial keeps counting, so a voice from before the shutdown
// cannot match one started after reopening.
void AudioSystem::Shutdown() {
    auto& d = D();
    if (d.open) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    d.open = false;
    d.tried = false;
    d.driver.clear();
    d.owner.clear();
    d.musicOwner = 0;
}

int AudioSystem::PlayVoice(Mix_Chunk* chunk, bool loop, float volume, uint64_t& serial) {
    serial = 0;
    auto& d = D();
    if (!chunk || !d.open) return -1;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 && int(d.owner.size()) < kMaxChannels) {
        // Every channel busy: one-shots overlap freely, so make room rather than drop the sound.
        int n = Mix_AllocateChannels(std::min(kMaxChannels, int(d.owner.size()) * 2));
        d.owner.resize(size_t(n), 0);
        ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (ch < 0) return -1;
    if (g_paused) Mix_Pause(ch);
    Mix_Volume(ch, ToMixVolume(volume));
    if (ch >= int(d.owner.size())) d.owner.resize(size_t(ch) + 1, 0);
    // Overwriting the owner makes the serial of the sound that used this channel before stale.
    serial = d.nextSerial++;
    d.owner[size_t(ch)] = serial;
    return ch;
}

int AudioSystem::PlayMusic(Mix_Music* music, bool loop, float volume, uint64_t& serial) {
    serial = 0;
    auto& d = D();
    if (!music || !d.open) return -1;
    Mix_VolumeMusic(ToMixVolume(volume));
    // The count here is the number of plays, so 1 means once, whereas Mix_PlayChannel counts extra
    // repeats and takes 0 for once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) return -1;
    if (g_paused) Mix_PauseMusic();
    serial = d.nextSerial++;
    d.musicOwner = serial;
    return kMusicVoice;
}

// Clearing the owner makes a second stop with the same serial do nothing.
void AudioSystem::StopVoice(int channel, uint64_t serial) {
    if (!Owns(channel, serial)) return;
    if (channel == kMusicVoice) {
        Mix_HaltMusic();
        D().musicOwner = 0;
        return;
    }
    Mix_HaltChannel(channel);
    D().owner[size_t(channel)] = 0;
}

void AudioSystem::SetVoiceVolume(int channel, uint64_t serial, float volume) {
    if (!Owns(channel, serial)) return;
    if (channel == kMusicVoice)
        Mix_VolumeMusic(ToMixVolume(volume));
    else
        Mix_Volume(channel, ToMixVolume(volume));
}

void AudioSystem::RegisterSource(AudioSource* s) {
    D().sources.push_back(s);
}

void AudioSystem::UnregisterSource(AudioSource* s) {
    auto& v = D().sources;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}

// Iterates the live list, so SyncVoices must not create or destroy sources.
void AudioSystem::LateStep() {
    // Volumes are plain fields that fades write every frame; push them once the frame's scripts ran.
    for (AudioSource* s : D().sources)
        s->SyncVoices();
}

} // namespace lq
