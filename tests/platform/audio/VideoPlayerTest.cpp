/*
 * Steps a player component through game frames and reads the centre pixel of its target texture to
 * learn which test colour is on show. The video is written once for the suite, and SetUp gives
 * each test a new player pointed at it. Waiting for frames is switched on there, so the picture
 * after a number of steps depends on game time and not on decoding speed. The last test switches
 * waiting off and steps until a frame or a failure has arrived.
 */
#include "support/FrameTest.h"
#include "support/TestVideo.h"

#include "platform/audio/VideoPlayer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/storage/AppFolders.h"

namespace {

using lq::VideoPlayer;
using lqtest::TestColours;

class VideoPlayerTest : public lqtest::FrameTest {
  protected:
    static void SetUpTestSuite() {
        // Held by pointer so that the folder is made when the suite starts and deleted when it
        // ends, not during static initialisation and exit.
        dir_ = new lqtest::ScratchDir();
        video_ = *dir_ / "colours.mp4";
        writeError_ = lqtest::WriteColourVideo(video_);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        // This setting belongs to the class and reaches every player, so TearDown has to put it
        // back for the tests that follow.
        lq::VideoPlayer::SetWaitForFrames(true);
        ASSERT_EQ(writeError_, "");
        player = (new lq::GameObject("Player"))->AddComponent<VideoPlayer>();
        player->url = video_;
    }
    /// The colour index the texture's centre shows, or -1.
    void TearDown() override { lq::VideoPlayer::SetWaitForFrames(false); }
    static int ShownColour(const lq::Texture& t) {
        // For an 8x8 texture the offset is (4 * 8 + 4) * 4 = 144. The cast comes first so that the
        // product is computed in size_t.
        const uint8_t* px = t.pixels().data() + (size_t(t.height() / 2) * t.width() + t.width() / 2) * 4;
        // Returns the first colour that is near enough, not the nearest, so the test colours have
        // to lie further apart than the tolerance of Near.
        for (size_t i = 0; i < TestColours().size(); ++i)
            if (lqtest::Near(px, TestColours()[i])) return int(i);
        return -1;
    }

    static inline lqtest::ScratchDir* dir_ = nullptr;
    static inline std::string video_;
    static inline std::string writeError_;
    VideoPlayer* player = nullptr;
    lqtest::LogCapture log;
};

TEST_F(VideoPlayerTest, PlaysFramesByGameTimeIntoTheTargetAtTheTargetsSize) {
    auto target = std::make_shared<lq::Texture>(16, 12);
    player->targetTexture = target;
    player->Play();
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(ShownColour(*target), 0) << "the first frame shows at once";
    EXPECT_EQ(target->width(), 16) << "frames are fitted to the texture, which keeps its size";
    EXPECT_EQ(target->height(), 12);
    EXPECT_EQ(player->frameWidth(), lqtest::kVideoW);
    const uint64_t version = player->frameVersion();
    Step(15); // 0.25 s: the third frame
    EXPECT_EQ(ShownColour(*target), 2);
    EXPECT_GT(player->frameVersion(), version);
}

TEST_F(VideoPlayerTest, LoopingWrapsAndAPlainVideoStopsOnItsLastFrame) {
    auto target = std::make_shared<lq::Texture>(8, 8);
    player->targetTexture = target;
    player->isLooping = true;
    player->Play();
    // 1.25 s wraps to 0.25 s in the second round, which is colour 2.
    Step(75); // 1.25 s
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(ShownColour(*target), 2);

    player->Stop();
    player->isLooping = false;
    player->Play();
    // 90 steps make 1.5 s, half a second past the end: the player must stop by itself and leave
    // the last colour in the texture.
    Step(90);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ShownColour(*target), 9);
}

TEST_F(VideoPlayerTest, MissingFileLeavesThePlayerStoppedWithAnErrorLine) {
    player->url = *dir_ / "nothing_here.mp4";
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(log.Errors().empty());
    player->url = "";
    player->Play();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, RenderTextureTargetIsRefusedOnceButFramesStillDecode) {
    player->targetTexture = std::make_shared<lq::RenderTexture>(32, 32);
    player->Play();
    Step(5);
    EXPECT_TRUE(player->isPlaying());
    // The player's own frame keeps the size of the video, whatever becomes of the target.
    EXPECT_EQ(player->frame().size(), size_t(lqtest::kVideoW) * lqtest::kVideoH * 4);
    // Five steps and still one line: the refusal is not repeated for each frame.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(VideoPlayerTest, FramesComeFromTheDecodingThreadWithoutHoldingTheGameUp) {
    lq::VideoPlayer::SetWaitForFrames(false);
    auto target = std::make_shared<lq::Texture>(16, 12);
    player->targetTexture = target;
    int failures = 0;
    player->errorReceived = [&](const std::string&) { ++failures; };
    player->isLooping = true;
    player->Play();
    // Play reports playing at once, before a first frame has been decoded.
    EXPECT_TRUE(player->isPlaying());
    // Without waiting, the number of steps until a frame comes varies from run to run, so this
    // steps until the version moves.
    ASSERT_TRUE(StepUntilIo([&] { return player->frameVersion() > 0; }));
    // Which frame arrives first is not fixed, so any of the test colours will do.
    EXPECT_NE(ShownColour(*target), -1);

    // A file that is no video: the player stops, says so once, and tells its owner once.
    const std::string page = *dir_ / "page.mp4";
    lq::AppFolders::WriteFileAtomic(page, std::string_view("<html>404</html>"));
    player->url = page;
    player->Play();
    // The bad file is also found out on the decoding thread, so Play returns first and the stop is
    // seen some steps later.
    ASSERT_TRUE(StepUntilIo([&] { return !player->isPlaying(); }));
    // Steps on after the stop, so that a report repeated every frame would raise the counts above
    // one.
    Step(5);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(player->isPrepared());
}

} // namespace
