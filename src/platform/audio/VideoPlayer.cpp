#include "platform/audio/VideoPlayer.h"

#include "platform/audio/VideoDecoder.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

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

namespace {
std::atomic<bool> gWaitForFrames{false};
// A decode that has not answered in this long is given up for this frame (a bound, not a rule).
constexpr auto kFrameWait = std::chrono::seconds(5);
} // namespace

void VideoPlayer::SetWaitForFrames(bool wait) {
    gWaitForFrames = wait;
}
bool VideoPlayer::WaitForFrames() {
    return gWaitForFrames;
}

// The decoding thread: takes the newest request (older ones are dropped, not queued), decodes, and
// leaves the outcome for the main thread to collect.
struct VideoPlayer::Worker {
    std::mutex mutex;
    std::condition_variable wake, done;
    // Asked by the main thread.
    uint64_t asked = 0;
    uint64_t opensAsked = 0; // files asked for; answers about an older file are not collected
    bool reopen = false;
    std::string path;
    double time = 0;
    bool looping = false;
    bool stop = false;
    // Answered by the decoding thread.
    uint64_t answered = 0;
    uint64_t opensAnswered = 0;
    bool opened = false;
    int width = 0, height = 0;
    double duration = 0;
    std::vector<uint8_t> frame;
    bool newFrame = false;
    std::string error;   // the file does not play
    std::string trouble; // a decoding problem worth a line, frames still come
    std::thread thread;

    Worker() : thread([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    void Run() {
        VideoDecoder decoder; // this thread's alone
        std::vector<uint8_t> buffer;
        uint64_t handled = 0;
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stop || asked != handled; });
            if (stop) return;
            handled = asked;
            const bool open = std::exchange(reopen, false);
            const uint64_t generation = opensAsked;
            const std::string file = path;
            const double t = time;
            decoder.SetLooping(looping);
            lock.unlock();

            std::string why, problem;
            bool ok = true;
            if (open) ok = decoder.Open(file, &why);
            bool got = false;
            if (ok) {
                got = decoder.FrameAt(t, buffer, &problem);
                if (!got) why = problem.empty() ? "no frame of '" + file + "' decodes" : problem;
            }

            lock.lock();
            if (open) {
                opensAnswered = generation;
                opened = ok;
                width = ok ? decoder.Width() : 0;
                height = ok ? decoder.Height() : 0;
            }
            duration = decoder.Duration(); // may be learnt only once the end has been decoded
            if (got) {
                frame.swap(buffer);
                newFrame = true;
                if (!problem.empty()) trouble = problem;
            } else if (!why.empty()) {
                error = why;
            }
            answered = handled;
            lock.unlock();
            done.notify_all();
        }
    }
};

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Awake() {
    if (playOnAwake && !url.empty()) Play();
}

bool VideoPlayer::isPrepared() const {
    return prepared_ && openPath_ == url;
}

int VideoPlayer::frameWidth() const {
    return width_;
}

int VideoPlayer::frameHeight() const {
    return height_;
}

void VideoPlayer::Request(bool reopen) {
    if (!worker_) worker_ = std::make_shared<Worker>();
    Worker& w = *worker_;
    uint64_t asked;
    {
        std::lock_guard lock(w.mutex);
        if (reopen) {
            w.reopen = true;
            w.path = openPath_;
            ++w.opensAsked;
        }
        w.time = time_;
        w.looping = isLooping;
        asked = ++w.asked;
    }
    w.wake.notify_one();
    if (WaitForFrames()) {
        std::unique_lock lock(w.mutex);
        w.done.wait_for(lock, kFrameWait, [&] { return w.answered >= asked; });
    }
    Collect();
}

void VideoPlayer::Collect() {
    if (!worker_) return;
    Worker& w = *worker_;
    std::string error, trouble;
    bool newFrame = false;
    {
        std::lock_guard lock(w.mutex);
        if (w.opensAnswered != w.opensAsked) return; // what is there belongs to the file before
        prepared_ = w.opened;
        width_ = w.width;
        height_ = w.height;
        duration_ = w.duration;
        if (w.newFrame) {
            frame_.swap(w.frame);
            w.newFrame = false;
            newFrame = true;
        }
        error.swap(w.error);
        trouble.swap(w.trouble);
    }
    if (!trouble.empty()) Log::Error("VideoDecoder: " + trouble);
    if (newFrame) {
        ++frameVersion_;
        CopyToTarget();
    }
    if (!error.empty() && !failed_) {
        failed_ = true;
        playing_ = false;
        // Without the video module the loader has said so once; a line per show would only repeat it.
        if (VideoDecoder::Available()) Log::Error("VideoPlayer on \"" + name() + "\": " + error);
        if (errorReceived) errorReceived(error);
    }
}

void VideoPlayer::Play() {
    if (playing_ && openPath_ == url) return;
    const bool resume = !playing_ && !failed_ && !openPath_.empty() && openPath_ == url;
    if (resume) {
        playing_ = true;
        Request(false);
        return;
    }
    time_ = 0;
    playing_ = false;
    if (url.empty()) {
        Log::Error("VideoPlayer on \"" + name() + "\": no video file set");
        openPath_.clear();
        prepared_ = false;
        return;
    }
    openPath_ = url;
    prepared_ = false;
    failed_ = false;
    duration_ = 0;
    playing_ = true;
    Request(true);
}

void VideoPlayer::Pause() {
    playing_ = false;
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
}

void VideoPlayer::Update() {
    if (!playing_) {
        Collect(); // a last frame may still be on its way
        return;
    }
    time_ += Time::deltaTime();
    const double length = duration_;
    if (length > 0 && time_ >= length) {
        if (isLooping) {
            time_ -= length * double(int64_t(time_ / length));
        } else {
            time_ = length;
            playing_ = false; // reached the end: the last frame stays
        }
    }
    Request(false);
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
    const int sw = width_, sh = height_;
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
    worker_.reset(); // joins the decoding thread after its current frame
}

} // namespace lq
