#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace lq {

class Texture;
class VideoDecoder;

/// Where a video's sound would go. Audio tracks are never decoded on the desktop, so every mode is
/// silent; the field is kept so scenes can say what they mean.
enum class VideoAudioOutputMode { None, AudioSource, Direct };

/// Plays the video stream of a file on game time: while playing, each Update asks for the frame due
/// at the playback time, which a decoding thread of the player's own turns into an RGBA buffer;
/// the newest finished frame (frame(), bumped frameVersion()) is copied into targetTexture,
/// resampled to the texture's size, so anything drawing that texture shows the video. A slow
/// video drops frames; it never holds up the game's frame. Headless runs and tests can wait for
/// each frame instead (SetWaitForFrames), so their pictures are the same at every run. A target
/// that is a RenderTexture cannot take CPU pixels and is refused with an error line. Main thread
/// only.
class VideoPlayer : public Component {
  public:
    VideoPlayer();
    ~VideoPlayer() override;

    /// Path of the video file. Changing it takes effect at the next Play.
    std::string url;
    bool isLooping = false;
    bool playOnAwake = false;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    std::shared_ptr<Texture> targetTexture;

    /// Opens `url` if it is not the file already open and plays from the start (or resumes after
    /// Pause). A file that cannot be opened or decoded stops the player, with an error line and
    /// errorReceived (at once when waiting for frames, else in a later Update).
    void Play();
    void Pause();
    /// Stops and rewinds; the last frame stays in the target.
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isPrepared() const;
    /// Seconds played since the start (wraps when looping).
    double time() const { return time_; }

    /// The last decoded frame, frameWidth() × frameHeight() × 4 bytes, rows top to bottom.
    const std::vector<uint8_t>& frame() const { return frame_; }
    int frameWidth() const;
    int frameHeight() const;
    /// Bumped whenever frame() changes.
    uint64_t frameVersion() const { return frameVersion_; }

    /// Runs on the main thread, once per file, when it cannot be opened or no frame of it decodes.
    std::function<void(const std::string& message)> errorReceived;

    /// Every Update (and Play) waits for its frame to be decoded: same pictures at every run.
    static void SetWaitForFrames(bool wait);
    static bool WaitForFrames();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Worker;
    void Request(bool reopen);
    void Collect();
    void CopyToTarget();

    std::shared_ptr<Worker> worker_;
    std::string openPath_;
    bool prepared_ = false;
    bool failed_ = false;
    int width_ = 0;
    int height_ = 0;
    double duration_ = 0;
    bool playing_ = false;
    double time_ = 0;
    std::vector<uint8_t> frame_;
    uint64_t frameVersion_ = 0;
    bool targetRefusedLogged_ = false;
};

} // namespace lq
