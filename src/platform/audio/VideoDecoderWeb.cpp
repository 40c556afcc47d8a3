// The browser build carries no video decoder (it would double the download): every video fails to
// open with one clear line, and the promotion view shows the promoted game's icon and name instead.
#include "platform/audio/VideoDecoder.h"

#include "platform/core/Log.h"

namespace lq {

struct VideoDecoder::State {};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path) {
    Log::Error("Video " + path + ": videos are not played in the browser version");
    return false;
}

void VideoDecoder::Close() {}
bool VideoDecoder::IsOpen() const {
    return false;
}
int VideoDecoder::Width() const {
    return 0;
}
int VideoDecoder::Height() const {
    return 0;
}
double VideoDecoder::Duration() const {
    return 0;
}
void VideoDecoder::SetLooping(bool looping) {
    looping_ = looping;
}
bool VideoDecoder::Looping() const {
    return looping_;
}
bool VideoDecoder::FrameAt(double, std::vector<uint8_t>&) {
    return false;
}

} // namespace lq
