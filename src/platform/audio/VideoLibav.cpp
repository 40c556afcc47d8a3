// The libav side of video decoding, built as a module of its own (liblq_video.so) that the game
// loads when it first plays a video: starting the game never loads libav and its codec libraries,
// and the game runs without them installed. Logs nothing itself; errors travel back as text.
#include "platform/audio/VideoCodec.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace lq {
namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// libav reports every probe failure on stderr by itself; our own error line already names the file
// and the reason, so its chatter is kept to fatal messages.
void QuietLibav() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

struct State {
    std::string path;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* cur = nullptr;     // the frame on show
    AVFrame* pending = nullptr; // decoded ahead, not yet due
    SwsContext* sws = nullptr;
    int stream = -1;
    int width = 0;
    int height = 0;
    double timeBase = 0;
    int64_t startTs = 0;
    double frameDur = 1.0 / 25.0;
    double duration = 0;
    bool inputDone = false; // the flush packet has been sent
    bool haveCur = false;
    bool havePending = false;
    bool curConverted = false;
    bool decodeErrorLogged = false;
    std::string error; // the first decoding trouble, handed out once
    double curTime = 0;
    double pendingTime = 0;
    double lastTime = 0;
    int64_t framesDecoded = 0;
    std::vector<uint8_t> rgba;

    ~State() {
        sws_freeContext(sws);
        av_frame_free(&cur);
        av_frame_free(&pending);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
        avformat_close_input(&fmt);
    }

    // 1: a frame in `out`; 0: end of stream; -1: the decoder gave up.
    int DecodeNext(AVFrame* out) {
        for (;;) {
            int r = avcodec_receive_frame(dec, out);
            if (r == 0) return 1;
            if (r == AVERROR_EOF) return 0;
            if (r != AVERROR(EAGAIN)) {
                LogDecodeError(r);
                return -1;
            }
            if (inputDone) return 0;
            r = av_read_frame(fmt, pkt);
            if (r < 0) {
                // End of file or a read error: either way drain what the decoder still holds.
                if (r != AVERROR_EOF) LogDecodeError(r);
                avcodec_send_packet(dec, nullptr);
                inputDone = true;
                continue;
            }
            if (pkt->stream_index == stream) {
                r = avcodec_send_packet(dec, pkt);
                // A damaged packet is skipped; the decoder resynchronises on the next key frame.
                if (r < 0 && r != AVERROR(EAGAIN)) LogDecodeError(r);
            }
            av_packet_unref(pkt);
        }
    }

    void LogDecodeError(int code) { Report("error while decoding '" + path + "': " + AvError(code)); }
    void Report(const std::string& what) {
        if (decodeErrorLogged) return;
        decodeErrorLogged = true;
        error = what;
    }

    double TimeOf(const AVFrame* f) const {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return static_cast<double>(framesDecoded) * frameDur;
        return static_cast<double>(ts - startTs) * timeBase;
    }

    void Rewind() {
        int r = av_seek_frame(fmt, stream, startTs, AVSEEK_FLAG_BACKWARD);
        if (r < 0) r = avformat_seek_file(fmt, -1, INT64_MIN, 0, 0, 0);
        if (r < 0) LogDecodeError(r);
        avcodec_flush_buffers(dec);
        inputDone = false;
        haveCur = false;
        havePending = false;
        framesDecoded = 0;
        av_frame_unref(cur);
        av_frame_unref(pending);
    }

    bool Convert() {
        sws = sws_getCachedContext(sws, cur->width, cur->height, static_cast<AVPixelFormat>(cur->format),
                                   width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) {
            Report("cannot convert the frames of '" + path + "' to RGBA");
            return false;
        }
        rgba.resize(static_cast<size_t>(width) * height * 4);
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {width * 4, 0, 0, 0};
        sws_scale(sws, cur->data, cur->linesize, 0, cur->height, dst, dstStride);
        curConverted = true;
        return true;
    }
};

class LibavCodec final : public VideoCodec {
  public:
    bool Open(const std::string& path, std::string& why) override;
    int Width() const override { return s_ ? s_->width : 0; }
    int Height() const override { return s_ ? s_->height : 0; }
    double Duration() const override { return s_ ? s_->duration : 0; }
    void SetLooping(bool looping) override { looping_ = looping; }
    bool FrameAt(double seconds, std::vector<uint8_t>& rgba, std::string& error) override;

  private:
    std::unique_ptr<State> s_;
    bool looping_ = false;
};

bool LibavCodec::Open(const std::string& path, std::string& why) {
    s_.reset();
    QuietLibav();
    auto s = std::make_unique<State>();
    s->path = path;
    auto fail = [&](const std::string& reason) {
        why = reason;
        return false;
    };

    // Only a file on the disk, read as MP4: no other protocol (a playlist naming local files or
    // addresses), no other demuxer, no references to outside files.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    if (!mp4) return fail("this libav has no MP4 reader");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    int r = avformat_open_input(&s->fmt, path.c_str(), mp4, &options);
    av_dict_free(&options);
    if (r < 0) return fail(AvError(r));
    r = avformat_find_stream_info(s->fmt, nullptr);
    if (r < 0) return fail(AvError(r));
    const AVCodec* codec = nullptr;
    r = av_find_best_stream(s->fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (r < 0) return fail(r == AVERROR_STREAM_NOT_FOUND ? "no video stream" : AvError(r));
    if (!codec) return fail("no decoder for its video codec");
    s->stream = r;
    AVStream* st = s->fmt->streams[s->stream];
    s->width = st->codecpar->width;
    s->height = st->codecpar->height;
    if (s->width <= 0 || s->height <= 0) return fail("the video stream has no frame size");
    if (s->width > kMaxSide || s->height > kMaxSide)
        return fail("frames of " + std::to_string(s->width) + "x" + std::to_string(s->height) +
                    " are larger than " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide));

    s->dec = avcodec_alloc_context3(codec);
    if (!s->dec) return fail("out of memory");
    r = avcodec_parameters_to_context(s->dec, st->codecpar);
    if (r < 0) return fail(AvError(r));
    r = avcodec_open2(s->dec, codec, nullptr);
    if (r < 0) return fail(AvError(r));

    s->pkt = av_packet_alloc();
    s->cur = av_frame_alloc();
    s->pending = av_frame_alloc();
    if (!s->pkt || !s->cur || !s->pending) return fail("out of memory");

    s->timeBase = av_q2d(st->time_base);
    s->startTs = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) s->frameDur = av_q2d(av_inv_q(rate));
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        s->duration = static_cast<double>(st->duration) * s->timeBase;
    else if (s->fmt->duration != AV_NOPTS_VALUE && s->fmt->duration > 0)
        s->duration = static_cast<double>(s->fmt->duration) / AV_TIME_BASE;

    s_ = std::move(s);
    return true;
}

bool LibavCodec::FrameAt(double seconds, std::vector<uint8_t>& rgba, std::string& error) {
    if (!s_) return false;
    State& s = *s_;
    double t = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (looping_ && s.duration > 0) t = std::fmod(t, s.duration);
    // Times are sums of frame steps; a frame due at exactly t must not lose to rounding.
    constexpr double kSlack = 1e-6;
    if (s.haveCur && t + kSlack < s.curTime) s.Rewind();

    bool wrapped = false;
    for (;;) {
        if (!s.havePending) {
            int r = s.DecodeNext(s.pending);
            if (r == 1) {
                s.pendingTime = s.TimeOf(s.pending);
                s.havePending = true;
                ++s.framesDecoded;
                s.lastTime = std::max(s.lastTime, s.pendingTime);
            } else {
                if (r == 0 && s.duration <= 0 && s.framesDecoded > 0) s.duration = s.lastTime + s.frameDur;
                // Looping a file whose length was unknown until now: wrap once and decode again.
                if (r == 0 && looping_ && !wrapped && s.duration > 0 && t >= s.duration) {
                    wrapped = true;
                    t = std::fmod(t, s.duration);
                    s.Rewind();
                    continue;
                }
                break;
            }
        }
        if (!s.haveCur || s.pendingTime <= t + kSlack) {
            av_frame_unref(s.cur);
            av_frame_move_ref(s.cur, s.pending);
            s.curTime = s.pendingTime;
            s.haveCur = true;
            s.havePending = false;
            s.curConverted = false;
            continue;
        }
        break;
    }

    if (!s.haveCur) s.Report("no frame could be decoded from '" + s.path + "'");
    const bool ok = s.haveCur && (s.curConverted || s.Convert());
    if (!s.error.empty()) error = std::move(s.error), s.error.clear();
    if (!ok) return false;
    rgba = s.rgba;
    return true;
}

} // namespace
} // namespace lq

extern "C" __attribute__((visibility("default"))) lq::VideoCodec* lq_video_codec_create() {
    return new lq::LibavCodec();
}
