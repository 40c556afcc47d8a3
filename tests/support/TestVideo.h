/*
 * Encodes a fixed palette with libavcodec, muxes it with libavformat, and compares decoded pixels
 * against a colour. Frame i of the file holds entry i of TestColours, so a reader can tell which
 * frame it got by its colour. WriteColourVideo keeps the first setup failure in one string that
 * gates the later steps, and then releases everything in one place.
 */
#pragma once
// Writes small MP4 files for the video tests: solid-colour frames, one colour per frame, far enough
// apart that the codec's loss cannot blur one into another.
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace lqtest {

struct Rgb {
    int r, g, b;
};

inline const std::vector<Rgb>& TestColours() {
    // The closest pair, {230, 220, 30} and {240, 140, 30}, is 80 apart in green. That is more than
    // twice Near's default tolerance of 24, so no pixel can match two entries.
    static const std::vector<Rgb> c = {{230, 30, 30},   {30, 220, 30},  {30, 30, 230},  {240, 240, 240},
                                       {20, 20, 20},    {230, 220, 30}, {30, 220, 220}, {220, 30, 220},
                                       {128, 128, 128}, {240, 140, 30}};
    return c;
}
constexpr int kVideoW = 64, kVideoH = 48, kVideoFps = 10;

/// The test colours as a 1 s MPEG-4 file at 10 frames per second (of kVideoW x kVideoH unless told
/// otherwise). Returns "" or what failed.
inline std::string WriteColourVideo(const std::string& path, int width = kVideoW, int height = kVideoH) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()) < 0) return "no mp4 muxer";
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        avformat_free_context(oc);
        return "no mpeg4 encoder";
    }
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->time_base = AVRational{1, kVideoFps};
    enc->framerate = AVRational{kVideoFps, 1};
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->gop_size = 5;
    // Without B-frames, packets leave the encoder in display order.
    enc->max_b_frames = 0;
    // Low quantiser bounds keep the colour loss small.
    enc->qmin = 1;
    enc->qmax = 3;
    // MP4 keeps the codec setup in the file header, so the encoder must put it in extradata; the
    // flag has to be set before avcodec_open2.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    std::string err;
    if (avcodec_open2(enc, codec, nullptr) < 0) err = "cannot open encoder";
    if (err.empty()) {
        avcodec_parameters_from_context(st->codecpar, enc);
        st->time_base = enc->time_base;
        if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) err = "cannot write " + path;
    }
    if (err.empty() && avformat_write_header(oc, nullptr) < 0) err = "cannot write header";
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    SwsContext* sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            pkt->duration = 1; // else the last frame's display time is cut off
            // avformat_write_header may replace the stream's time base, so the encoder's 1/10 s
            // ticks are converted here.
            av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(oc, pkt);
        }
    };
    if (err.empty()) {
        frame->format = enc->pix_fmt;
        frame->width = width;
        frame->height = height;
        av_frame_get_buffer(frame, 0);
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        const auto& colours = TestColours();
        for (size_t i = 0; i < colours.size(); ++i) {
            for (int p = 0; p < width * height; ++p) {
                rgba[size_t(p) * 4 + 0] = uint8_t(colours[i].r);
                rgba[size_t(p) * 4 + 1] = uint8_t(colours[i].g);
                rgba[size_t(p) * 4 + 2] = uint8_t(colours[i].b);
                rgba[size_t(p) * 4 + 3] = 255;
            }
            // The encoder may still hold a reference to the previous picture's buffer; this gives
            // the frame its own before sws_scale overwrites it.
            av_frame_make_writable(frame);
            const uint8_t* src[1] = {rgba.data()};
            int stride[1] = {width * 4};
            sws_scale(sws, src, stride, 0, height, frame->data, frame->linesize);
            // Counted in ticks of 1/kVideoFps: frame 3 shows at 0.3 s.
            frame->pts = int64_t(i);
            avcodec_send_frame(enc, frame);
            drain();
        }
        // A null frame starts the flush, so packets still held in the encoder come out before the
        // trailer.
        avcodec_send_frame(enc, nullptr);
        drain();
        av_write_trailer(oc);
    }
    sws_freeContext(sws);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    // avformat_free_context does not close the file, and pb stays null if setup failed before it
    // was opened.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return err;
}

/// Whether an RGBA pixel is within `tolerance` of a colour on every channel.
inline bool Near(const uint8_t* px, Rgb c, int tolerance = 24) {
    // Alpha is ignored.
    return std::abs(px[0] - c.r) <= tolerance && std::abs(px[1] - c.g) <= tolerance &&
           std::abs(px[2] - c.b) <= tolerance;
}

} // namespace lqtest
