#include "platform/audio/VideoPlayer.h"

#include "platform/audio/VideoDecoder.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace lq {

LQ_REFLECT(VideoPlayer) {
    ReflectEnum<VideoAudioOutputMode>({{"None", 0}, {"AudioSource", 1}, {"Direct", 2}});
    Reflect<VideoPlayer>("VideoPlayer")
        .field("url", &VideoPlayer::url)
        .field("isLooping", &VideoPlayer::isLooping)
        .field("playOnAwake", &VideoPlayer::playOnAwake)
        .field("audioOutputMode", &VideoPlayer::audioOutputMode)
        .field("targetTexture", &VideoPlayer::targetTexture)
        .method("Play", &VideoPlayer::Play)
        .method("Pause", &VideoPlayer::Pause)
        .method("Stop", &VideoPlayer::Stop);
}

VideoPlayer::VideoPlayer() : decoder_(std::make_unique<VideoDecoder>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Awake() {
    if (playOnAwake && !url.empty()) Play();
}

bool VideoPlayer::isPrepared() const {
    return decoder_->IsOpen();
}

int VideoPlayer::frameWidth() const {
    return decoder_->Width();
}

int VideoPlayer::frameHeight() const {
    return decoder_->Height();
}

bool VideoPlayer::OpenIfNeeded() {
    if (decoder_->IsOpen() && openPath_ == url) return true;
    openPath_.clear();
    time_ = 0;
    if (url.empty()) {
        Log::Error("VideoPlayer on \"" + name() + "\": no video file set");
        decoder_->Close();
        return false;
    }
    if (!decoder_->Open(url)) return false; // the decoder names the file and the reason
    openPath_ = url;
    return true;
}

void VideoPlayer::Play() {
    if (playing_ && openPath_ == url) return;
    const bool resume = !playing_ && decoder_->IsOpen() && openPath_ == url;
    if (!resume && !OpenIfNeeded()) {
        playing_ = false;
        return;
    }
    if (!resume) time_ = 0;
    playing_ = true;
    ShowFrame();
}

void VideoPlayer::Pause() {
    playing_ = false;
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
}

void VideoPlayer::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime;
    const double length = decoder_->Duration();
    if (length > 0 && time_ >= length) {
        if (isLooping) {
            time_ -= length * double(int64_t(time_ / length));
        } else {
            time_ = length;
            ShowFrame();
            playing_ = false; // reached the end: the last frame stays
            return;
        }
    }
    ShowFrame();
}

void VideoPlayer::ShowFrame() {
    decoder_->SetLooping(isLooping);
    if (!decoder_->FrameAt(time_, frame_)) return;
    ++frameVersion_;
    CopyToTarget();
}

void VideoPlayer::CopyToTarget() {
    Texture* target = targetTexture.get();
    if (!target) return;
    if (dynamic_cast<RenderTexture*>(target)) {
        if (!targetRefusedLogged_)
            Log::Error(
                "VideoPlayer on \"" + name() +
                "\": the target is a render texture, which holds no CPU pixels; give it a plain texture");
        targetRefusedLogged_ = true;
        return;
    }
    const int sw = decoder_->Width(), sh = decoder_->Height();
    if (sw <= 0 || sh <= 0 || frame_.size() < size_t(sw) * size_t(sh) * 4) return;
    int tw = target->width(), th = target->height();
    if (tw <= 0 || th <= 0 || (tw == sw && th == sh)) {
        target->SetPixelsRGBA(sw, sh, frame_.data());
        target->Apply();
        return;
    }
    // Keep the texture's own size: sprites and images made from it keep their rectangles.
    std::vector<uint8_t> scaled(size_t(tw) * size_t(th) * 4);
    for (int y = 0; y < th; ++y) {
        const int sy = int((int64_t(y) * sh) / th);
        const uint8_t* row = frame_.data() + size_t(sy) * size_t(sw) * 4;
        uint8_t* out = scaled.data() + size_t(y) * size_t(tw) * 4;
        for (int x = 0; x < tw; ++x) {
            const int sx = int((int64_t(x) * sw) / tw);
            const uint8_t* p = row + size_t(sx) * 4;
            out[x * 4 + 0] = p[0];
            out[x * 4 + 1] = p[1];
            out[x * 4 + 2] = p[2];
            out[x * 4 + 3] = p[3];
        }
    }
    target->SetPixelsRGBA(tw, th, scaled.data());
    target->Apply();
}

void VideoPlayer::OnDestroy() {
    playing_ = false;
    decoder_->Close();
}

} // namespace lq
