/*
 * Decodes a one-second video whose colour changes every tenth of a second, so the colour at a
 * frame's centre tells which frame a requested time gave. The video is written once for the suite,
 * and every test's SetUp stops the test when that writing failed, then starts collecting
 * error-level log lines. Most tests open their own decoder, ask for frames by time and compare
 * colour indices. The tests of refused input instead hand over bad paths and look for the path in
 * the collected lines.
 */
#include "platform/audio/VideoDecoder.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/TestVideo.h"

namespace fs = std::filesystem;

namespace {

using lqtest::Rgb;
constexpr int kW = lqtest::kVideoW, kH = lqtest::kVideoH;
const std::vector<Rgb>& kColours = lqtest::TestColours();

class VideoDecoderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps two test programs that run at the same time from
        // writing into, or deleting, each other's folder.
        dir_ = fs::temp_directory_path() / ("lq_video_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        video_ = (dir_ / "colours.mp4").string();
        // The result is only stored here; SetUp checks it, so a failed write shows up as a failure
        // of each test.
        writeError_ = lqtest::WriteColourVideo(video_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    void SetUp() override {
        ASSERT_EQ(writeError_, "");
        // The sink captures this fixture, so it has to be removed before the fixture goes, which
        // TearDown does. The line arrives as a view, and emplace_back makes a copy that outlasts
        // the call.
        sink_ = lq::Log::AddSink([this](lq::Log::Level level, std::string_view line) {
            if (level == lq::Log::Level::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override { lq::Log::RemoveSink(sink_); }

    // Index of the test colour nearest to the frame's centre pixel, or -1 when none is close.
    static int ColourIndex(const std::vector<uint8_t>& rgba) {
        // Row times width plus column, times four bytes a pixel: a 16x12 frame would give (6 * 16
        // + 8) * 4 = 416. The index is unchecked, so the buffer must hold a full frame of kW by
        // kH.
        const uint8_t* p = &rgba[((kH / 2) * kW + kW / 2) * 4];
        // The starting distance lies above the largest possible one, 3 * 255 * 255 = 195,075, so
        // the first colour always replaces it.
        int best = -1, bestDist = 1 << 30;
        for (int i = 0; i < static_cast<int>(kColours.size()); ++i) {
            int dr = p[0] - kColours[i].r, dg = p[1] - kColours[i].g, db = p[2] - kColours[i].b;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) bestDist = d, best = i;
        }
        // The limit is 2,700 in squared distance: 30 off in all three channels still matches, and
        // so does 51 off in one channel alone (2,601), but 52 (2,704) does not.
        return bestDist <= 3 * 30 * 30 ? best : -1;
    }

    static fs::path dir_;
    static std::string video_;
    static std::string writeError_;
    int sink_ = 0;
    std::vector<std::string> errors_;
};

fs::path VideoDecoderTest::dir_;
std::string VideoDecoderTest::video_;
std::string VideoDecoderTest::writeError_;

TEST_F(VideoDecoderTest, OpensWithSizeAndDuration) {
    lq::VideoDecoder d;
    ASSERT_TRUE(d.Open(video_));
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(d.Width(), kW);
    EXPECT_EQ(d.Height(), kH);
    // The tolerance is just over one 0.1 s frame, so a duration that counts one frame too few or
    // too many still passes.
    EXPECT_NEAR(d.Duration(), 1.0, 0.11);
    EXPECT_TRUE(errors_.empty());
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Width(), 0);
    // The three bytes are there to show that a request on a closed decoder fails without resizing
    // the caller's buffer.
    std::vector<uint8_t> rgba{1, 2, 3};
    EXPECT_FALSE(d.FrameAt(0, rgba));
    EXPECT_EQ(rgba.size(), 3u);
}

TEST_F(VideoDecoderTest, EveryFrameShowsItsColourInOrder) {
    lq::VideoDecoder d;
    ASSERT_TRUE(d.Open(video_));
    std::vector<uint8_t> rgba;
    // Frame i is due from i / 10 s until the next one: for i = 3, both 0.35 and 0.399 must give
    // colour 3. Rounding to the nearest frame would fail at both times.
    for (int i = 0; i < 10; ++i) {
        // Mid-frame times, and a time just before the next frame is due.
        ASSERT_TRUE(d.FrameAt(i * 0.1 + 0.05, rgba)) << i;
        ASSERT_EQ(rgba.size(), static_cast<size_t>(kW * kH * 4));
        EXPECT_EQ(ColourIndex(rgba), i) << "at " << i * 0.1 + 0.05;
        EXPECT_EQ(rgba[3], 255);
        ASSERT_TRUE(d.FrameAt(i * 0.1 + 0.099, rgba));
        EXPECT_EQ(ColourIndex(rgba), i);
    }
}

TEST_F(VideoDecoderTest, SkippingAheadAndGoingBack) {
    lq::VideoDecoder d;
    ASSERT_TRUE(d.Open(video_));
    std::vector<uint8_t> rgba;
    // A time before the start is answered with the first frame, not refused.
    ASSERT_TRUE(d.FrameAt(-3.0, rgba));
    EXPECT_EQ(ColourIndex(rgba), 0);
    // Goes from frame 0 to frame 7 in one request, so the frames between must be passed over
    // without being returned.
    ASSERT_TRUE(d.FrameAt(0.72, rgba));
    EXPECT_EQ(ColourIndex(rgba), 7);
    ASSERT_TRUE(d.FrameAt(0.31, rgba)); // earlier time: rewinds and decodes forward
    EXPECT_EQ(ColourIndex(rgba), 3);
}

TEST_F(VideoDecoderTest, WithoutLoopingThePastEndKeepsTheLastFrame) {
    lq::VideoDecoder d;
    ASSERT_TRUE(d.Open(video_));
    std::vector<uint8_t> rgba;
    // 0.95 lies inside the last frame and the rest lie past the end. Asking for 30.0 twice checks
    // that a decoder already at the end can still hand out its last frame.
    for (double t : {0.95, 1.5, 30.0, 30.0}) {
        ASSERT_TRUE(d.FrameAt(t, rgba)) << t;
        EXPECT_EQ(ColourIndex(rgba), 9) << t;
    }
    // Running past the end is normal use and must not be logged as an error.
    EXPECT_TRUE(errors_.empty());
}

TEST_F(VideoDecoderTest, LoopingWrapsToTheFirstFrame) {
    lq::VideoDecoder d;
    d.SetLooping(true); // set before Open: the flag outlives the file
    ASSERT_TRUE(d.Open(video_));
    EXPECT_TRUE(d.Looping());
    std::vector<uint8_t> rgba;
    // Play through three times as a view would, frame by frame at 60 fps.
    int wraps = 0, last = -1;
    for (int f = 0; f < 180; ++f) {
        double t = f / 60.0;
        ASSERT_TRUE(d.FrameAt(t, rgba)) << t;
        int c = ColourIndex(rgba);
        double local = std::fmod(t, d.Duration());
        // The small addend makes up for rounding: with a duration of 1.0, t = 2.3 leaves a
        // remainder a hair under 0.3, which would be cut to 2 instead of 3. The min keeps the
        // index at 9 should the duration be slightly over one second.
        EXPECT_EQ(c, std::min(9, static_cast<int>(local * 10 + 1e-9))) << "at " << t;
        if (c == 0 && last == 9) ++wraps;
        last = c;
    }
    // 180 frames cover 0 to 2.98 s, which crosses the end of the video at 1 s and at 2 s.
    EXPECT_EQ(wraps, 2);
    // Skips over whole rounds at once: 5.23 folds to 0.23, which is colour 2.
    ASSERT_TRUE(d.FrameAt(5.23, rgba));
    EXPECT_EQ(ColourIndex(rgba), 2);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(VideoDecoderTest, ReopeningReplacesTheFile) {
    lq::VideoDecoder d;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(d.Open(video_));
    // Moves well into the file first, so that the second Open has a position to reset.
    ASSERT_TRUE(d.FrameAt(0.85, rgba));
    ASSERT_TRUE(d.Open(video_));
    ASSERT_TRUE(d.FrameAt(0.0, rgba));
    EXPECT_EQ(ColourIndex(rgba), 0);
    EXPECT_FALSE(d.Open((dir_ / "nothing_here.mp4").string()));
    EXPECT_FALSE(d.IsOpen()); // a failed open leaves no earlier file behind
    EXPECT_FALSE(d.FrameAt(0.0, rgba));
}

TEST_F(VideoDecoderTest, BadFilesFailWithAnErrorNamingThem) {
    // A download cache can hold a missing, empty, cut-off or foreign file.
    std::vector<char> good;
    {
        std::ifstream in(video_, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure a real file was read; the cut copy below then keeps more than 100 bytes of it.
    ASSERT_GT(good.size(), 200u);
    auto write = [&](const std::string& name, const std::vector<char>& bytes) {
        std::string p = (dir_ / name).string();
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before a decoder opens it.
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    };
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<char> garbage(4096);
    for (char& c : garbage)
        c = static_cast<char>(rng());
    std::vector<char> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::string text = "<html><body>404 Not Found</body></html>";

    const std::vector<std::string> paths = {
        (dir_ / "missing.mp4").string(),
        write("empty.mp4", {}),
        write("garbage.mp4", garbage),
        write("cut.mp4", cut),
        write("page.mp4", std::vector<char>(text.begin(), text.end())),
    };
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        // Cleared for each path, so that errors_[0] is the first line about this file and not one
        // left from the file before.
        errors_.clear();
        lq::VideoDecoder d;
        std::vector<uint8_t> rgba;
        bool opened = d.Open(p);
        // libav may accept a cut file's header and find nothing to decode: then no frame comes out.
        bool decoded = opened && d.FrameAt(0.0, rgba);
        EXPECT_FALSE(decoded);
        ASSERT_FALSE(errors_.empty());
        EXPECT_NE(errors_[0].find(p), std::string::npos) << errors_[0];
    }
}

TEST_F(VideoDecoderTest, OnlyPlainLocalMp4FilesOfABoundedSizeAreRead) {
    // A playlist naming a local file (here a real video, which must not be opened through it), a
    // video of huge frames, and an address: each refused with a line naming the file.
    const std::string playlist = (dir_ / "playlist.mp4").string();
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n"
                            << video_ << "\n#EXT-X-ENDLIST\n";
    const std::string wide = (dir_ / "wide.mp4").string();
    // Only the width is over the limit. At 2048 x 32 the picture has few pixels, so this shows
    // that each side is held to 1920 by itself.
    ASSERT_EQ(lqtest::WriteColourVideo(wide, 2048, 32), "");
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {playlist, ""},
        {wide, "larger than 1920x1920"},
        {"http://127.0.0.1:9/v.mp4", ""},
        {"concat:" + video_ + "|" + video_, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        errors_.clear();
        lq::VideoDecoder d;
        EXPECT_FALSE(d.Open(c.path));
        // Checked before Probe is called, so the single line counted here comes from Open alone.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(c.path), std::string::npos) << errors_[0];
        EXPECT_NE(errors_[0].find(c.why), std::string::npos) << errors_[0];
        std::string why;
        // Probe must reach the same verdict as Open, without a decoder object, and give its reason
        // through the pointer.
        EXPECT_FALSE(lq::VideoDecoder::Probe(c.path, &why));
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_TRUE(lq::VideoDecoder::Probe(video_, &why)) << why;
    const std::string tall = (dir_ / "tall.mp4").string();
    // 1920 is exactly the limit, so the bound is inclusive.
    ASSERT_EQ(lqtest::WriteColourVideo(tall, 32, 1920), "");
    EXPECT_TRUE(lq::VideoDecoder::Probe(tall, &why)) << "a full-height portrait video is fine: " << why;
}

TEST_F(VideoDecoderTest, LibavComesFromAModuleLoadedAtTheFirstOpen) {
    std::string why;
    // The test fails, and is not skipped, on a machine where the module cannot be loaded; the
    // reason is printed.
    ASSERT_TRUE(lq::VideoDecoder::Available(&why)) << why;
    // The game program itself does not link libav: see the no_libav_at_start test.
    const auto candidates = lq::VideoDecoder::ModuleCandidates();
    ASSERT_FALSE(candidates.empty());
    EXPECT_NE(candidates.back().find("liblq_video.so"), std::string::npos);
}

} // namespace
