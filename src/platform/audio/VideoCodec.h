#pragma once
// The interface between the video decoder and the loadable module that holds libav. The module is
// built with the game by the same compiler, so it speaks C++; only its factory has C linkage so
// that it can be looked up by name.
#include <cstdint>
#include <string>
#include <vector>

namespace lq {

class VideoCodec {
  public:
    /// Largest frame side accepted; larger videos are refused when opened.
    static constexpr int kMaxSide = 1920;

    virtual ~VideoCodec() = default;
    /// Opens the first video stream of an MP4 file on the local disk. False with `why` set.
    virtual bool Open(const std::string& path, std::string& why) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual double Duration() const = 0;
    virtual void SetLooping(bool looping) = 0;
    /// The frame shown at `seconds` as RGBA. False when no frame could be decoded. `error` is set
    /// the first time decoding runs into trouble (also when a frame still comes out).
    virtual bool FrameAt(double seconds, std::vector<std::uint8_t>& rgba, std::string& error) = 0;
};

} // namespace lq

/// The module's factory: a new codec, owned by the caller.
extern "C" lq::VideoCodec* lq_video_codec_create();
#define LQ_VIDEO_CODEC_FACTORY "lq_video_codec_create"
