// A machine without libav: the video module cannot be loaded. The game plays on without videos,
// says so once, and keeps the videos it has cached for a later run that can play them.
#include "services/ServicesFixture.h"
#include "support/TestHttpServer.h"

#include "crosspromo/KScrossinstall.h"
#include "platform/audio/VideoDecoder.h"
#include "platform/audio/VideoPlayer.h"
#include "platform/storage/AppFolders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "services/Bridge.h"

#include <cstdlib>

namespace {

// Before anything can load the module.
const bool kNoModule = ::setenv("LQ_VIDEO_MODULE", "/nonexistent/liblq_video.so", 1) == 0;

class NoVideoModuleTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kNoModule);
        lq::VideoPlayer::SetWaitForFrames(true);
    }
    void TearDown() override { lq::VideoPlayer::SetWaitForFrames(false); }
    lqtest::ScratchDir data;
    lqtest::LogCapture log;
};

TEST_F(NoVideoModuleTest, VideosAreOffWithOneLineAndCachedFilesStay) {
    std::string why;
    EXPECT_FALSE(lq::VideoDecoder::Available(&why));
    EXPECT_NE(why.find("/nonexistent/liblq_video.so"), std::string::npos) << why;
    std::string probeWhy;
    EXPECT_FALSE(lq::VideoDecoder::Probe(data / "any.mp4", &probeWhy));

    lq::AppFolders::SetDataDir(data.Path());
    const lq::AdsInfor info(4, "https://v.example/4.mp4", "https://games.example/Four", "Four");
    lq::AppFolders::WriteFileAtomic(lq::KScrossinstall::GetCachePath(info), std::string_view("a video"));
    lq::KScrossinstall::AdsInfor_Save(info, 0);
    lq::KScrossinstall::SetCrossAdsTotal(1);

    auto* services = new lq::GameObject("Services");
    auto* bridge = services->AddComponent<lq::Bridge>();
    auto* cross = services->AddComponent<lq::KScrossinstall>();
    auto* popup = new lq::GameObject("Popup");
    popup->AddComponent<lq::RectTransform>();
    popup->AddComponent<lq::Canvas>();
    auto* slotObject = new lq::GameObject("Slot");
    slotObject->transform()->SetParent(popup->transform(), false);
    auto* slot = slotObject->AddComponent<lq::RectTransform>();
    Step();
    for (int show = 0; show < 3; ++show) {
        bridge->ShowCrossAds(slot, 0.1f);
        Step(10);
        EXPECT_FALSE(cross->videoPlayer->isPlaying());
    }
    int videosOff = 0;
    for (auto& line : log.Errors())
        videosOff += line.rfind("Videos are off", 0) == 0;
    EXPECT_EQ(videosOff, 1);
    EXPECT_EQ(log.Errors().size(), 1u) << "one line for the whole run, not one per show";
    EXPECT_TRUE(lq::AppFolders::FileExists(lq::KScrossinstall::GetCachePath(info)))
        << "a file this machine cannot play is not broken";
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), info.ToJson());

    // Nothing is downloaded that could not be checked, let alone played.
    lqtest::TestHttpServer server;
    cross->InitCrossAds("5-" + server.Url("/five.mp4") + "-https://games.example/Five-Five");
    ASSERT_TRUE(StepUntilIo([&] { return cross->ActiveDownloads() == 0; }));
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_FALSE(lq::AppFolders::FileExists(data / "cache5.mp4"));
    scene.reset();
    lq::AppFolders::SetDataDir("");
}

} // namespace
