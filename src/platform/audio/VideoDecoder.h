#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lq {

/// Decodes the video stream of an MP4 file on the local disk into tightly packed RGBA frames,
/// width * height * 4 bytes, rows top to bottom. Nothing but a plain local file is read (no
/// addresses, playlists or references to other files), and frames larger than 1920 on a side are
/// refused. libav lives in a module loaded at the first Open (or Probe); without it every Open
/// fails with one error line and the game plays on without videos. Frames are decoded in order as time
/// advances; asking for an earlier time rewinds to the start and decodes forward again, so callers
/// should move forward through time (the promotion view plays a video from 0 and loops it).
/// Not thread-safe: one decoder belongs to one thread. Holds no renderer state; the caller uploads
/// the buffer into whatever texture it draws.
class VideoCodec;

class VideoDecoder {
  public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Opens `path` and its first video stream, closing any file opened before. On failure writes
    /// one error line naming the file and the reason, and returns false (the decoder stays closed).
    bool Open(const std::string& path);
    /// The same, but instead of logging the reason, puts it in `why`.
    bool Open(const std::string& path, std::string* why);
    /// Releases the file and the decoder; safe to call when nothing is open.
    void Close();
    bool IsOpen() const;

    /// Frame size in pixels; 0 while closed.
    int Width() const;
    int Height() const;
    /// Length in seconds, from the container (or, when the container does not say, learnt once the
    /// end has been decoded); 0 while unknown or closed.
    double Duration() const;

    /// Kept across Open and Close. When set, times past the end wrap around to the start (the file is rewound
    /// and decoded again). When clear, times past the end keep showing the last frame. Off by default.
    void SetLooping(bool looping);
    bool Looping() const;

    /// Fills `rgba` with the frame shown at `seconds` (from the start of the video; negative counts
    /// as 0): the last frame whose time is not after `seconds`. Returns false when nothing is open
    /// or no frame could be decoded; `rgba` is then left as it was.
    bool FrameAt(double seconds, std::vector<uint8_t>& rgba);
    /// The same, but decoding trouble goes into `error` (set at most once per file) instead of the log.
    bool FrameAt(double seconds, std::vector<uint8_t>& rgba, std::string* error);

    /// Whether `path` is a video this decoder plays: it opens and its first frame decodes. Logs
    /// nothing; `why` says what is wrong. Safe on any thread (each call has its own decoder).
    static bool Probe(const std::string& path, std::string* why);

    /// Whether the libav module is loaded or can be loaded (loads it on the first call).
    static bool Available(std::string* why = nullptr);
    /// Where the module is looked for: $LQ_VIDEO_MODULE when set; else liblq_video.so beside the
    /// program, in ../lib/larkenquest from it, and in the build folder.
    static std::vector<std::string> ModuleCandidates();

  private:
    bool OpenQuietly(const std::string& path, std::string& why);
    std::string path_;
    std::unique_ptr<VideoCodec> codec_;
    bool looping_ = false;
};

} // namespace lq
