#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Scene.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace lq {

class AudioSource;

/// Owns the SDL_mixer device and its channels. The device opens on first use (the first clip
/// loaded or sound played) on the driver SDL picks (SDL_AUDIODRIVER=dummy headless); when none can
/// be opened everything keeps working silently. As a scene system it pushes each source's volume
/// to its channels once per frame, after the frame's scripts. Main thread only.
class AudioSystem : public SceneSystem {
  public:
    void LateStep() override;
    int Order() const override { return 900; }

    /// Opens the mixer if it is not open yet; false when no device can be opened (tried once).
    static bool EnsureDevice();
    static bool deviceOpen();
    /// Name of the SDL audio driver in use ("dummy", "pulseaudio"…), empty when closed.
    static std::string driverName();
    /// Stops every sound and closes the device (the next use opens it again).
    static void Shutdown();
    /// Whether EnsureDevice may open a device at all. A headless program turns it off before its
    /// first sound: nobody listens, and probing for a sound card costs a tenth of a second. Clips
    /// then load silent with their header lengths.
    static void SetDeviceAllowed(bool allowed);
    /// Holds every sound and the music where they are (the game is in the background), or lets
    /// them go on from there. Sounds started while paused start held.
    static void SetPaused(bool paused);
    static bool paused();

    // Audio module internals: a voice is one sound on one mixer channel, owned by a serial number
    // so a channel the mixer has since reused for another sound is never touched.
    static int PlayVoice(Mix_Chunk* chunk, bool loop, float volume, uint64_t& serial);
    /// A streamed clip plays on the mixer's one music stream (a newer one replaces it).
    static int PlayMusic(Mix_Music* music, bool loop, float volume, uint64_t& serial);
    static void StopVoice(int channel, uint64_t serial);
    static void SetVoiceVolume(int channel, uint64_t serial, float volume);
    static void RegisterSource(AudioSource* s);
    static void UnregisterSource(AudioSource* s);
};

} // namespace lq
