#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Resources.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace lq {

/// A sound loaded whole into memory (OGG or WAV), or streamed from its file while it plays when it
/// is longer than kStreamSeconds (music; one streamed clip sounds at a time, a newer one replacing
/// it). A short clip whose header reads well keeps its file bytes and is decoded when it first
/// plays, so a start does not decode every sound the scene names. Resource paths:
/// "sounds/ui/choice.ogg". When no
/// audio device can be opened the clip still loads, as a silent stand-in whose length comes from
/// the file header, so game logic that times itself by clip lengths runs the same headless.
/// Main thread only.
class AudioClip : public Asset {
  public:
    AudioClip() = default;
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// File stem ("choice" for sounds/ui/choice.ogg).
    std::string name;

    /// Duration in seconds.
    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    /// True when the clip holds nothing for the mixer (no device, or made by CreateSilent).
    bool silent() const { return chunk_ == nullptr && music_ == nullptr && undecoded_.empty(); }
    /// Clips longer than this many seconds stream.
    static constexpr float kStreamSeconds = 8.0f;

    /// Loads from a full file path; null with `error` set when the file is missing or not a sound.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& fullPath, std::string* error = nullptr);
    /// Length in seconds read from an OGG Vorbis or WAV header without decoding; −1 when unknown.
    static float HeaderLength(const std::string& fullPath);
    /// A silent clip of `seconds` (tests and placeholders).
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds);

    /// Mixer samples, decoded on the first call, or null (audio module internals).
    Mix_Chunk* chunk() const;
    /// The stream of a long clip, or null (audio module internals).
    Mix_Music* music() const { return music_; }

  private:
    mutable Mix_Chunk* chunk_ = nullptr;
    mutable std::vector<uint8_t> undecoded_; // the file, until chunk() decodes it
    std::string path_;
    Mix_Music* music_ = nullptr;
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
};

} // namespace lq
