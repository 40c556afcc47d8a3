// A machine without libav: the video module cannot be loaded. The game plays on without videos,
// says so once, keeps the videos it has cached for a later run that can play them, and shows the
// promoted games' icons and names instead.
#include "services/ServicesFixture.h"
#include "support/TestHttpServer.h"

#include "crosspromo/KScrossinstall.h"
#include "platform/audio/VideoDecoder.h"
#include "platform/audio/VideoPlayer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/storage/AppFolders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/Bridge.h"

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using lq::AdsInfor;
using lq::KScrossinstall;

// Before anything can load the module.
const bool kNoModule = ::setenv("LQ_VIDEO_MODULE", "/nonexistent/liblq_video.so", 1) == 0;

// Encodes a plain image in which every byte, alpha included, is 200, and returns it as a string so
// that it can serve directly as a response body. The tests tell icons apart by their width alone,
// so the content does not matter.
std::string Png(int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 200);
    std::vector<uint8_t> png = lq::Texture::FromRGBA(width, height, rgba.data())->EncodeToPNG();
    return std::string(png.begin(), png.end());
}

// Each test plays one or more runs of the game over the same scratch folder. StartRun builds the
// scene's objects, LoadCatalogue feeds the manager and ShowAndReveal reads what the player would
// see. Files seeded before StartRun stand for what an earlier run left.
class NoVideoModuleTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        // The variable is set during static initialisation, overwriting any value from the
        // environment. If that failed, a module installed on the machine could load and the tests
        // would prove nothing, so the test stops here.
        ASSERT_TRUE(kNoModule);
        lq::VideoPlayer::SetWaitForFrames(true);
        lq::AppFolders::SetDataDir(data.Path());
    }
    void TearDown() override {
        // The scene goes first, so its components are destroyed while the data folder still points
        // at the scratch directory and frames are still waited for.
        scene.reset();
        lq::AppFolders::SetDataDir("");
        lq::VideoPlayer::SetWaitForFrames(false);
    }
    /// The services object (bridge and manager) and a popup canvas with a slot.
    void StartRun() {
        auto* services = new lq::GameObject("Services");
        bridge = services->AddComponent<lq::Bridge>();
        cross = services->AddComponent<KScrossinstall>();
        auto* popup = new lq::GameObject("Popup");
        popup->AddComponent<lq::RectTransform>();
        popup->AddComponent<lq::Canvas>();
        auto* slotObject = new lq::GameObject("Slot");
        slotObject->transform()->SetParent(popup->transform(), false);
        slot = slotObject->AddComponent<lq::RectTransform>();
        // The view is looked for only after a frame has run with the manager, the bridge and the
        // slot in place.
        Step();
        ASSERT_TRUE(cross->crossAdsView);
    }
    void Restart() {
        // Only the scene is replaced. The scratch folder, the preferences and the server's request
        // count carry over, which is what makes this a second run. The old component pointers are
        // stale until StartRun sets them again.
        scene = std::make_unique<lq::Scene>();
        StartRun();
    }
    void LoadCatalogue(const std::string& text) {
        cross->InitCrossAds(text);
        // One frame passes before the wait, because a download count that is still zero would end
        // the wait at once.
        Step();
        ASSERT_TRUE(StepUntilIo([&] { return cross->ActiveDownloads() == 0; }));
    }
    /// Shows the view and waits past its reveal; the picture on its screen, or null when none shows.
    lq::Image* ShowAndReveal() {
        bridge->ShowCrossAds(slot, 0.1f);
        // Half a second is converted to whole frames by dividing by the length of a frame.
        Step(int(0.5f / lqtest::kDt));
        lq::GameObject* screen = cross->tv;
        return screen && screen->activeSelf() ? screen->GetComponent<lq::Image>() : nullptr;
    }
    // A missing text line gives a marker instead of an empty string, so a test that expects an
    // empty name also proves that the line exists.
    std::string Name() const { return cross->txtShowName ? cross->txtShowName->text : "<no name line>"; }

    lqtest::ScratchDir data;
    lqtest::LogCapture log;
    lqtest::TestHttpServer server;
    // These three do not own their objects. They are valid from StartRun until the scene is reset
    // or replaced.
    lq::Bridge* bridge = nullptr;
    KScrossinstall* cross = nullptr;
    lq::RectTransform* slot = nullptr;
};

// Seeds the cache by hand, shows the view three times and then checks that nothing was played,
// reported twice or deleted.
TEST_F(NoVideoModuleTest, VideosAreOffWithOneLineAndCachedFilesStay) {
    std::string why;
    EXPECT_FALSE(lq::VideoDecoder::Available(&why));
    EXPECT_NE(why.find("/nonexistent/liblq_video.so"), std::string::npos) << why;
    std::string probeWhy;
    EXPECT_FALSE(lq::VideoDecoder::Probe(data / "any.mp4", &probeWhy));

    // What a run with videos left: a video and its record, but no icon.
    const AdsInfor info(4, "https://v.example/4.mp4", "https://games.example/Four", "Four");
    // Plain text is enough for the file, since the test only asks whether it survives.
    lq::AppFolders::WriteFileAtomic(KScrossinstall::GetCachePath(info), std::string_view("a video"));
    // The second argument is the slot of the record, not the game's id: game 4 is stored under
    // "adsInfor0", and a total of 1 covers that slot.
    KScrossinstall::AdsInfor_Save(info, 0);
    KScrossinstall::SetCrossAdsTotal(1);

    StartRun();
    // Three shows make a message repeated on each show visible: it would be counted three times
    // below instead of once.
    for (int show = 0; show < 3; ++show) {
        EXPECT_EQ(ShowAndReveal(), nullptr) << "a video is no icon";
        EXPECT_FALSE(cross->videoPlayer->isPlaying());
    }
    int videosOff = 0;
    for (auto& line : log.Errors())
        videosOff += line.rfind("Videos are off", 0) == 0;
    EXPECT_EQ(videosOff, 1);
    // The count above looks only at lines that begin with the expected words. This one also rules
    // out any other error during the run.
    EXPECT_EQ(log.Errors().size(), 1u) << "one line for the whole run, not one per show";
    EXPECT_TRUE(lq::AppFolders::FileExists(KScrossinstall::GetCachePath(info)))
        << "a file this machine cannot play is not broken";
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), info.ToJson());
}

// Offers five games of which only two have a usable icon, then checks the downloads, the stored
// records, the picture and name on show, the link, and what a second run fetches again.
TEST_F(NoVideoModuleTest, TheTileShowsTheIconAndNameInsteadOfAVideo) {
    server.Route("/five.png", {200, Png(96, 64), "image/png"}); // beside its video, by name
    server.Route("/six.png", {200, Png(48, 48), "image/png"});  // named by the catalogue
    // The status is 200, so this page can only be turned down by looking at its content.
    server.Route("/seven.png", {200, "<html>not found</html>", "text/html"});
    // One pixel over the limit in width. The height of 4 keeps the image small and shows that one
    // side is enough to refuse it.
    server.Route("/eight.png", {200, Png(KScrossinstall::kMaxIconSide + 1, 4), "image/png"});
    // /nine.png is not served (404).
    auto record = [&](int id, const std::string& video, const std::string& name,
                      const std::string& icon = "") {
        return std::to_string(id) + "-" + server.Url(video) + "-https://games.example/" + name + "-" + name +
               (icon.empty() ? "" : "-" + server.Url(icon));
    };
    const std::string catalogue = record(5, "/five.mp4", "Five") + ";" +
                                  record(6, "/six.mp4", "Six", "/six.png") + ";" +
                                  record(7, "/seven.mp4", "Seven") + ";" + record(8, "/eight.webm", "Eight") +
                                  ";" + record(9, "/nine.mp4", "Nine");
    StartRun();
    LoadCatalogue(catalogue);
    // A record that names no icon is tried at its video's address with the ending changed to .png,
    // for .webm as for .mp4. That gives one request for each of the five records, the unserved
    // /nine.png included.
    EXPECT_EQ(server.Requests(), 5) << "one icon each, no video";
    for (int id : {5, 6})
        EXPECT_TRUE(lq::AppFolders::FileExists(data / ("icon" + std::to_string(id) + ".png"))) << id;
    for (int id : {5, 6, 7, 8, 9}) {
        EXPECT_FALSE(lq::AppFolders::FileExists(data / ("cache" + std::to_string(id) + ".mp4"))) << id;
        // Slots follow catalogue order, so id 5 is in slot 0 and id 9 in slot 4. Games 5 and 6
        // must have a record, while 7, 8 and 9 must have none because their icons failed.
        EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor" + std::to_string(id - 5)).empty(), id > 6) << id;
    }
    EXPECT_FALSE(lq::AppFolders::FileExists(data / "icon7.png")) << "an error page is no icon";
    EXPECT_FALSE(lq::AppFolders::FileExists(data / "icon8.png")) << "too large";
    EXPECT_TRUE(log.Contains("/eight.png is not an icon to show"));
    EXPECT_TRUE(log.Contains("download error"));
    // No file name may begin with a dot, so the refused and failed downloads leave no hidden file
    // in the folder.
    for (auto& e : std::filesystem::directory_iterator(data.Path()))
        EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << "left behind: " << e.path();

    // Either complete game is shown, as its icon at the icon's own proportions, with its name.
    std::set<std::string> shown;
    // Twelve shows give both games room to turn up. The set drops repeats, so its size of 2
    // afterwards means that Five and Six were each seen.
    for (int show = 0; show < 12; ++show) {
        lq::Image* picture = ShowAndReveal();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->sprite);
        // The name decides which width is expected, 96 for Five and 48 for Six, so an icon shown
        // with the other game's name fails.
        const bool five = Name() == "Five";
        EXPECT_TRUE(five || Name() == "Six") << Name();
        EXPECT_EQ(picture->sprite->texture()->width(), five ? 96 : 48);
        EXPECT_TRUE(picture->preserveAspect);
        EXPECT_TRUE(cross->obcrossinstall->activeSelf());
        EXPECT_FALSE(cross->videoPlayer->isPlaying());
        shown.insert(Name());
    }
    EXPECT_EQ(shown.size(), 2u);
    lq::Settings::Set("net.reachable", "lan");
    cross->LoadLinkGame();
    EXPECT_EQ(lq::OpenedURLCount(), 1);
    // The name line still holds the game of the last show, so the expected link follows whichever
    // game that was.
    EXPECT_EQ(lq::LastOpenedURL(), "https://games.example/" + Name());

    // The next run keeps what is complete and fetches only what is missing.
    Restart();
    LoadCatalogue(catalogue);
    // The server counts across both runs. The icons of 5 and 6 are already in the folder, so only
    // 7, 8 and 9 are asked for again, which makes 8.
    EXPECT_EQ(server.Requests(), 5 + 3);
}

TEST_F(NoVideoModuleTest, ACachedIconThatDoesNotLoadIsRemovedWithItsRecord) {
    const AdsInfor info(3, "https://v.example/3.mp4", "https://games.example/Three", "Three");
    // The text starts like a PNG signature but holds no image. The hex escape ends before the P,
    // which is not a hex digit, so the first byte is 0x89.
    lq::AppFolders::WriteFileAtomic(KScrossinstall::GetIconCachePath(info), std::string_view("\x89PNG cut"));
    KScrossinstall::AdsInfor_Save(info, 0);
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    EXPECT_EQ(ShowAndReveal(), nullptr) << "no blank screen";
    EXPECT_TRUE(
        log.Contains("Cross promotion icon " + KScrossinstall::GetIconCachePath(info) + " does not load"));
    // The file and its record must go together, since either one left alone would describe a game
    // that cannot be shown.
    EXPECT_FALSE(lq::AppFolders::FileExists(KScrossinstall::GetIconCachePath(info)));
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), "");
    EXPECT_EQ(Name(), "");
}

} // namespace
