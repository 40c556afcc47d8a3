/*
 * Tests the cross-promotion feature from catalogue text to the video shown in a popup slot. A
 * catalogue is parsed into AdsInfor records; KScrossinstall downloads each video from a loopback
 * server into a cache file named by game ID and stores a record under the catalogue position.
 * Bridge then puts the view into a slot, and a reveal follows after a delay, provided a stored
 * record has its file. The fixture keeps the data folder and the store across Restart, so later
 * runs can be checked against what earlier ones left behind.
 */
#include "services/ServicesFixture.h"
#include "support/TestHttpServer.h"
#include "support/TestVideo.h"

#include "crosspromo/AdsInfor.h"
#include "crosspromo/CrossAdsView.h"
#include "crosspromo/KScrossinstall.h"
#include "platform/audio/VideoPlayer.h"
#include "platform/core/GameRandom.h"
#include "platform/storage/AppFolders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/Bridge.h"
#include "services/CrossAdsEvent.h"

#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using lq::AdsInfor;
using lq::KScrossinstall;
using lqtest::TestHttpServer;

// A file that cannot be read gives the text "<missing>" instead of an empty string, so a
// comparison with expected bytes fails with a readable message.
std::string ReadAll(const std::string& path) {
    auto bytes = lq::AppFolders::ReadFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

TEST(CrossPromoCatalogue, SplitsRecordsAndFields) {
    // The catalogue order is ID, video link, game link, name, the same as the constructor's. The
    // JSON form in the tests below puts GameUrl before videoUrl, so the two orders must not be
    // mixed up.
    auto list = AdsInfor::ParseCatalogue("1-a-b-Name;2-c-d-Other");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], AdsInfor(1, "a", "b", "Name"));
    EXPECT_EQ(list[1], AdsInfor(2, "c", "d", "Other"));
    EXPECT_EQ(list[0].videoUrl, "a");
    EXPECT_EQ(list[0].GameUrl, "b");
}

// One bad record must not cost its neighbours: the good IDs are still returned in order, and each
// rejected record adds one error line. Blank records are dropped silently.
TEST(CrossPromoCatalogue, MalformedRecordsAreSkippedWithAnErrorLine) {
    struct Case {
        const char* text;
        std::vector<int> ids;
        int errors;
    };
    const Case cases[] = {
        {"1-a-b-Name;", {1}, 0},              // trailing ";": an empty last record
        {"1-a-b-Name;;2-c-d-Two", {1, 2}, 0}, // blank record in the middle
        {"x-a-b-Name;2-c-d-Two", {2}, 1},     // ID not a number
        {"3-a-b;4-c-d-Four", {4}, 1},         // three fields
        {"5-a-b-Fifty-Five", {5}, 0},         // a hyphenated name is cut, later fields ignored
        {"12abc-a-b-N;-7-a-b-N", {}, 2},      // "12abc"; "-7" splits into an empty ID
        {"99999999999-a-b-N", {}, 1},         // out of range
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        lqtest::LogCapture log;
        std::vector<int> ids;
        for (auto& a : AdsInfor::ParseCatalogue(c.text))
            ids.push_back(a.ID);
        EXPECT_EQ(ids, c.ids) << c.text;
        EXPECT_EQ(int(log.Errors().size()), c.errors) << c.text;
        // Every error has to name ad_inhouse, so that a reader of the log can tell which setting
        // holds the bad text.
        for (auto& e : log.Errors())
            EXPECT_NE(e.find("ad_inhouse"), std::string::npos) << e;
    }
    EXPECT_EQ(AdsInfor::ParseCatalogue("5-a-b-Fifty-Five")[0].NameGame, "Fifty");
}

TEST(CrossPromoRecord, CompactJsonInMemberOrderAndBack) {
    AdsInfor a(7, "https://v.example/7.mp4", "https://g.example/7", "Seven \"Q\"");
    EXPECT_EQ(
        a.ToJson(),
        R"({"ID":7,"GameUrl":"https://g.example/7","videoUrl":"https://v.example/7.mp4","NameGame":"Seven \"Q\""})");
    auto back = AdsInfor::FromJson(a.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
    // Rejected in turn: broken JSON, an array instead of an object, a missing ID, an ID given as a
    // string, and a name that is not a string.
    for (const char* bad : {"{", "[1]", R"({"GameUrl":"x"})", R"({"ID":"7"})", R"({"ID":1,"NameGame":3})"})
        EXPECT_FALSE(AdsInfor::FromJson(bad)) << bad;
}

TEST(CrossPromoRecord, IconLinkFromTheCatalogueOrBesideTheVideo) {
    // A fifth field is the icon link only when it is a web address; older catalogues keep meaning
    // what they meant.
    struct Case {
        const char* text;
        const char* iconUrl;
        const char* iconLink;
    };
    // Without an icon field the link comes from the video's: the extension becomes .png and any
    // query or fragment stays, so two.mp4?v=3 gives two.png?v=3. The dot in the folder a.b is not
    // taken for an extension, so three simply gains .png. In the fourth row the fifth field,
    // "Four", is no web address and leaves iconUrl empty. An empty video link gives an empty icon
    // link.
    const Case cases[] = {
        {"1-https://v.example/promo/one.mp4-g-One-https://i.example/1.png", "https://i.example/1.png",
         "https://i.example/1.png"},
        {"2-https://v.example/promo/two.mp4?v=3-g-Two", "", "https://v.example/promo/two.png?v=3"},
        {"3-https://v.example/a.b/three-g-Three", "", "https://v.example/a.b/three.png"},
        {"4-https://v.example/four.webm#t-g-Fifty-Four", "", "https://v.example/four.png#t"},
        {"5--g-Five", "", ""},
    };
    for (const Case& c : cases) {
        auto list = AdsInfor::ParseCatalogue(c.text);
        ASSERT_EQ(list.size(), 1u) << c.text;
        EXPECT_EQ(list[0].iconUrl, c.iconUrl) << c.text;
        EXPECT_EQ(list[0].IconLink(), c.iconLink) << c.text;
    }
    // Stored with the record only when the catalogue named it.
    const AdsInfor named(7, "v", "g", "Seven", "https://i.example/7.png");
    EXPECT_EQ(
        named.ToJson(),
        R"({"ID":7,"GameUrl":"g","videoUrl":"v","NameGame":"Seven","iconUrl":"https://i.example/7.png"})");
    EXPECT_EQ(AdsInfor::FromJson(named.ToJson()), named);
    // A stored record with no iconUrl still loads, with an empty link, but one whose iconUrl has
    // the wrong type is refused as a whole.
    EXPECT_EQ(AdsInfor::FromJson(R"({"ID":7,"GameUrl":"g","videoUrl":"v","NameGame":"Seven"})")->iconUrl, "");
    EXPECT_FALSE(AdsInfor::FromJson(R"({"ID":7,"iconUrl":7})"));
}

// A real little MP4, made once: what the loopback server serves as each game's video.
const std::string& VideoBytes() {
    // The lambda runs on the first call only, and it reads the file before its scratch folder goes
    // away. If the video cannot be written the result is an empty string, which is why the first
    // download test asserts that it is not empty.
    static const std::string bytes = [] {
        lqtest::ScratchDir dir;
        const std::string path = dir / "v.mp4";
        const std::string error = lqtest::WriteColourVideo(path);
        return error.empty() ? ReadAll(path) : std::string();
    }();
    return bytes;
}

// A run of the game with the cross-promotion manager and a loopback server for the videos.
class CrossPromoTest : public lqtest::ServicesTest {
  protected:
    // Everything a run depends on is set here, before StartRun creates any component. Paths
    // without a route are answered with 404, which the failure tests rely on. The fixed seed makes
    // the random choice of game repeatable.
    CrossPromoTest() {
        lq::AppFolders::SetDataDir(data.Path());
        lq::Settings::Set("net.reachable", "lan");
        lq::VideoPlayer::SetWaitForFrames(true);
        for (const char* path : {"/one.mp4", "/two.mp4", "/five.mp4"})
            server.Route(path, {200, VideoBytes(), "video/mp4"});
        lq::GameRandom::Seed(7);
    }
    ~CrossPromoTest() override {
        // The scene belongs to the base class, so left alone it would outlive data and server,
        // which are destroyed first. Ending it here lets its components shut down while the folder
        // and the server still exist.
        scene.reset();
        lq::AppFolders::SetDataDir("");
        lq::VideoPlayer::SetWaitForFrames(false);
    }
    /// The files in the data folder whose names start with a dot: unfinished downloads.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(data.Path()))
            if (e.path().filename().string().rfind(".", 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }

    /// Starts a run: the services object (bridge and manager) and a popup canvas with a slot.
    void StartRun() {
        auto* services = new lq::GameObject("Services");
        bridge = services->AddComponent<lq::Bridge>();
        cross = services->AddComponent<KScrossinstall>();
        auto* popup = new lq::GameObject("WinPopup");
        popup->AddComponent<lq::RectTransform>();
        popup->AddComponent<lq::Canvas>();
        scaler = popup->AddComponent<lq::CanvasScaler>();
        scaler->uiScaleMode = lq::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {720, 1280};
        auto* slotObject = new lq::GameObject("CrossSlot");
        slotObject->transform()->SetParent(popup->transform(), false);
        slot = slotObject->AddComponent<lq::RectTransform>();
        slotObject->AddComponent<lq::Image>();
        // Added after the slot, this sibling is drawn over it at first. It gives the test of the
        // slot's drawing order something to move above.
        auto* sibling = new lq::GameObject("Buttons");
        sibling->transform()->SetParent(popup->transform(), false);
        sibling->AddComponent<lq::RectTransform>();
        // The start-up of the new components needs a frame; the view is looked for only after it.
        // A failed ASSERT here leaves StartRun but not the test that called it.
        Step();
        ASSERT_TRUE(cross->crossAdsView) << "the packaged view was built";
    }
    /// The program starts again on the same data folder and store.
    void Restart() {
        // The old scene has to be gone before the new one is constructed; a plain assignment would
        // build the second while the first still lived. StartRun refills the fixture's pointers,
        // but component pointers a test copied earlier are dead after this call.
        scene.reset();
        scene = std::make_unique<lq::Scene>();
        StartRun();
    }
    std::string Catalogue(std::initializer_list<std::tuple<int, const char*, const char*>> entries) {
        std::string text;
        for (auto& [id, path, name] : entries) {
            if (!text.empty()) text += ";";
            text +=
                std::to_string(id) + "-" + server.Url(path) + "-https://games.example/" + name + "-" + name;
        }
        return text;
    }
    void LoadCatalogue(const std::string& text) {
        cross->InitCrossAds(text);
        // Gives the manager a frame to start its downloads. Without it the wait below could end at
        // once, because the count would still be zero for lack of a start.
        Step();
        ASSERT_TRUE(StepUntilIo([&] { return cross->ActiveDownloads() == 0; }));
    }
    // The file name depends on the game's ID and not on its position, so a game keeps its file
    // when the catalogue is reordered.
    std::string CachePath(int id) const { return data / ("cache" + std::to_string(id) + ".mp4"); }
    /// Puts a finished video for catalogue position `index` in place, as an earlier run left it.
    void Cached(int index, const AdsInfor& info, const std::string& bytes = VideoBytes()) {
        // A game counts as cached only when both halves are there: the file under its ID and the
        // record under its position. Tests that skip the catalogue must also call
        // SetCrossAdsTotal, so that the manager knows how many positions to look at.
        lq::AppFolders::WriteFileAtomic(KScrossinstall::GetCachePath(info), std::string_view(bytes));
        KScrossinstall::AdsInfor_Save(info, index);
    }
    lq::GameObject* Tv() const { return cross->tv; }

    lqtest::ScratchDir data;
    TestHttpServer server;
    lqtest::LogCapture log;
    // StartRun fills these. The objects live in the scene, so the pointers are valid only until
    // scene.reset().
    lq::Bridge* bridge = nullptr;
    KScrossinstall* cross = nullptr;
    lq::CanvasScaler* scaler = nullptr;
    lq::RectTransform* slot = nullptr;
};

TEST_F(CrossPromoTest, FirstRunDownloadsEveryVideoAndRecordsEachPosition) {
    StartRun();
    LoadCatalogue(Catalogue({{1, "/one.mp4", "One"}, {2, "/two.mp4", "Two"}}));
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(KScrossinstall::CrossAdsTotal(), 2);
    EXPECT_EQ(lq::PlayerPrefs::GetInt("CROSS_TOTAL"), 2);
    ASSERT_FALSE(VideoBytes().empty());
    EXPECT_EQ(ReadAll(CachePath(1)), VideoBytes());
    EXPECT_EQ(ReadAll(CachePath(2)), VideoBytes());
    EXPECT_TRUE(Temporaries().empty());
    // Positions count from 0, so the key adsInfor1 holds the second entry, whose ID is 2.
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor1"),
              AdsInfor(2, server.Url("/two.mp4"), "https://games.example/Two", "Two").ToJson());
    EXPECT_TRUE(log.Has("InitCrossAds"));
    EXPECT_TRUE(log.Has("Downloading!" + server.Url("/one.mp4")));
    EXPECT_EQ(log.Count("File Saved!"), 2);
    EXPECT_EQ(KScrossinstall::GetCachePath(AdsInfor(3, "", "", "")),
              lq::AppFolders::DataDir() + "/cache3.mp4");
}

// The store and folder survive the restart, so each position's record matches its catalogue entry
// and its file exists. That is enough to skip the download, and the request count stays at 2.
TEST_F(CrossPromoTest, SecondRunWithCompleteFilesDownloadsNothing) {
    StartRun();
    const std::string catalogue = Catalogue({{1, "/one.mp4", "One"}, {2, "/two.mp4", "Two"}});
    LoadCatalogue(catalogue);
    ASSERT_EQ(server.Requests(), 2);
    Restart();
    LoadCatalogue(catalogue);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(cross->listCrossInfo.size(), 2u);
}

TEST_F(CrossPromoTest, NewIdAtAPositionReplacesItsFileAndKeepsTheOldOne) {
    StartRun();
    LoadCatalogue(Catalogue({{1, "/one.mp4", "One"}, {2, "/two.mp4", "Two"}}));
    // A file for game 5 already exists, but the record at position 0 still names game 1. The file
    // alone is no proof of a finished download, so it is fetched and overwritten.
    lq::AppFolders::WriteFileAtomic(CachePath(5), std::string_view("stale five"));
    Restart();
    LoadCatalogue(Catalogue({{5, "/five.mp4", "Five"}, {2, "/two.mp4", "Two"}}));
    EXPECT_EQ(server.Requests(), 3) << "only position 0 downloads again";
    EXPECT_EQ(ReadAll(CachePath(5)), VideoBytes());
    EXPECT_TRUE(lq::AppFolders::FileExists(CachePath(1))) << "the old game's file stays on disk";
    auto stored = KScrossinstall::AdsInfo_Load(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ID, 5);
}

TEST_F(CrossPromoTest, FailedDownloadLeavesThePositionsRecordAsItWas) {
    StartRun();
    LoadCatalogue(Catalogue({{1, "/one.mp4", "One"}}));
    // Taken after a good download of game 1, this is the record that the failed downloads of the
    // second run must leave untouched.
    const std::string before = lq::PlayerPrefs::GetString("adsInfor0");
    Restart();
    LoadCatalogue(Catalogue({{8, "/gone.mp4", "Gone"}, {9, "/gone.mp4", "Gone"}})); // both answered 404
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), before) << "a stale record, never a half file";
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor1"), "");
    EXPECT_FALSE(lq::AppFolders::FileExists(CachePath(8)));
    EXPECT_TRUE(log.Contains("download error"));
    // The total follows the length of the new catalogue, not the number of downloads that worked,
    // so a position may be counted without having a record.
    EXPECT_EQ(KScrossinstall::CrossAdsTotal(), 2);

    // The view picks only complete files: position 0's record names cache1.mp4, which exists.
    bridge->ShowCrossAds(slot, 0.5f);
    ASSERT_TRUE(cross->input);
    EXPECT_EQ(cross->input->ID, 1);
}

TEST_F(CrossPromoTest, UnreadableStoredRecordCountsAsAbsent) {
    // No run is started: the loader is static and reads straight from the store. A bad record
    // gives an empty result and one error line that names its key.
    lq::PlayerPrefs::SetString("adsInfor0", "{not json");
    EXPECT_FALSE(KScrossinstall::AdsInfo_Load(0));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("cant load Ads infor", 0), 0u) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("adsInfor0"), std::string::npos);
}

TEST_F(CrossPromoTest, BridgeScalesTheSlotAndRemovesItsPictureAtOnce) {
    StartRun();
    // Each expected factor equals the shorter side of the reference size divided by 720: 1080 /
    // 720 = 1.5 for portrait and landscape alike, and 1280 / 720 for the square.
    const std::pair<lq::Vector2, float> cases[] = {
        {{720, 1280}, 1.0f}, {{1080, 1920}, 1.5f}, {{1920, 1080}, 1.5f}, {{1280, 1280}, 1280.0f / 720.0f}};
    for (auto [reference, want] : cases) {
        scaler->referenceResolution = reference;
        EXPECT_FLOAT_EQ(lq::Bridge::CrossAdsScale(scaler), want) << reference.x << "x" << reference.y;
    }
    // The factor makes sense only for a canvas that scales with the screen, so another mode, or no
    // scaler at all, gives 1.
    scaler->uiScaleMode = lq::CanvasScaler::ScaleMode::ConstantPixelSize;
    EXPECT_EQ(lq::Bridge::CrossAdsScale(scaler), 1.0f);
    EXPECT_EQ(lq::Bridge::CrossAdsScale(nullptr), 1.0f);

    scaler->uiScaleMode = lq::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    ASSERT_TRUE(slot->gameObject()->GetComponent<lq::Image>());
    bridge->ShowCrossAds(slot, 0.5f);
    EXPECT_FLOAT_EQ(slot->transform()->localScale().x, 1.5f);
    // No frame has run since ShowCrossAds, so the picture must be removed within the call itself
    // and not at the end of the frame.
    EXPECT_EQ(slot->gameObject()->GetComponent<lq::Image>(), nullptr) << "gone before the frame ends";
    EXPECT_EQ(bridge->g_container.get(), slot);
    EXPECT_TRUE(log.Has("ShowCrossAds"));
}

TEST_F(CrossPromoTest, ViewMovesIntoTheSlotAndStaysEmptyWithoutVideos) {
    StartRun();
    lq::CrossAdsView* view = cross->crossAdsView;
    EXPECT_FALSE(view->gameObject()->activeSelf()) << "hidden after start";
    bridge->ShowCrossAds(slot, 0.5f);
    EXPECT_EQ(view->transform()->parent(), slot->transform());
    EXPECT_EQ(slot->transform()->GetSiblingIndex(), slot->transform()->parent()->childCount() - 1)
        << "the slot is drawn above its siblings";
    EXPECT_EQ(view->transform()->localPosition(), (lq::Vector3{0, 0, 0}));
    EXPECT_TRUE(view->gameObject()->activeSelf());
    // Runs well past the 0.5 s delay, so the hidden state is the final outcome and not just a
    // reveal that is still pending.
    Step(60);
    EXPECT_FALSE(Tv()->activeSelf()) << "no candidate: nothing is revealed";
    EXPECT_EQ(Tv()->transform()->localScale().x, 0.0f);
    EXPECT_FALSE(cross->input);
    EXPECT_EQ(cross->txtShowName->text, "");
}

TEST_F(CrossPromoTest, RevealsACachedVideoAfterTheDelay) {
    const std::string video = data / "source.mp4";
    // Writes its own video so that an encoding error is reported here; VideoBytes would turn it
    // into an empty string.
    ASSERT_EQ(lqtest::WriteColourVideo(video), "");
    Cached(0, AdsInfor(4, "https://v.example/4.mp4", "https://games.example/Four", "Four"), ReadAll(video));
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    bridge->ShowCrossAds(slot, 0.5f);
    // The delay is checked from both sides: nothing at about 0.45 s, revealed by about 0.55 s.
    // Dividing by kDt turns seconds into whole frames.
    Step(int(0.45f / lqtest::kDt));
    EXPECT_FALSE(Tv()->activeSelf());
    Step(int(0.1f / lqtest::kDt));
    EXPECT_TRUE(Tv()->activeSelf());
    EXPECT_TRUE(cross->obcrossinstall->activeSelf());
    EXPECT_EQ(cross->obcrossinstall->transform()->localScale(), (lq::Vector3{1, 1, 1}));
    EXPECT_EQ(cross->txtShowName->text, "Four");
    EXPECT_TRUE(cross->videoPlayer->isPlaying());
    EXPECT_EQ(cross->videoPlayer->url, CachePath(4));
    EXPECT_TRUE(cross->videoPlayer->isLooping);
    // Another 0.4 s lets the opening animation end, with scale and opacity both at 1.
    Step(int(0.4f / lqtest::kDt));
    EXPECT_NEAR(Tv()->transform()->localScale().x, 1.0f, 1e-3);
    EXPECT_NEAR(cross->tvcg->alpha, 1.0f, 1e-3);
}

TEST_F(CrossPromoTest, ClosingBeforeTheRevealStillRunsIt) {
    Cached(0, AdsInfor(4, "v", "https://games.example/Four", "Four"));
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    bridge->ShowCrossAds(slot, 0.5f);
    // Hiding comes in the middle of the delay and does not cancel it. The reveal later sets the
    // inner objects' own active flags, which activeSelf reports even though the hidden view above
    // keeps them off the screen.
    Step(15);
    bridge->HideCrossAds();
    EXPECT_FALSE(cross->crossAdsView->gameObject()->activeSelf());
    Step(30);
    EXPECT_TRUE(Tv()->activeSelf()) << "the pending reveal ran";
    EXPECT_TRUE(cross->obcrossinstall->activeSelf());
    EXPECT_FALSE(cross->crossAdsView->gameObject()->activeSelf()) << "the view itself stays hidden";
}

TEST_F(CrossPromoTest, TenShowsThenATapOpensTheGameOnce) {
    Cached(0, AdsInfor(4, "v", "https://games.example/Four", "Four"));
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    lq::CrossAdsView* view = cross->crossAdsView;
    view->ClickCross();
    EXPECT_EQ(lq::OpenedURLCount(), 0) << "nothing chosen yet";
    // Showing the view repeatedly must not stack up click handlers: if each show added one, a
    // single tap would open the link ten times.
    for (int i = 0; i < 10; ++i) {
        bridge->ShowCrossAds(slot, 0.5f);
        Step();
    }
    view->ClickCross();
    EXPECT_EQ(lq::OpenedURLCount(), 1);
    EXPECT_EQ(lq::LastOpenedURL(), "https://games.example/Four");

    // Reachability is looked at again on each tap. With no network the name text turns into a
    // notice and the count of opened links stays at 1.
    lq::Settings::Set("net.reachable", "none");
    view->ClickCross();
    EXPECT_EQ(lq::OpenedURLCount(), 1);
    EXPECT_EQ(cross->txtShowName->text, "Connect Internet!");
}

TEST_F(CrossPromoTest, RepeatedShowsPickEveryCachedGame) {
    for (int i = 0; i < 3; ++i)
        Cached(i, AdsInfor(10 + i, "v", "https://games.example/g", "G" + std::to_string(i)));
    KScrossinstall::SetCrossAdsTotal(3);
    StartRun();
    std::set<int> seen;
    // The game is chosen inside ShowCrossAds, so input can be read at once without a step. The
    // fixture's fixed seed keeps the outcome of these forty draws the same from run to run.
    for (int i = 0; i < 40; ++i) {
        bridge->ShowCrossAds(slot, 0.5f);
        ASSERT_TRUE(cross->input);
        seen.insert(cross->input->ID);
    }
    EXPECT_EQ(seen, (std::set<int>{10, 11, 12}));
}

TEST_F(CrossPromoTest, SlotComponentForwardsToTheBridge) {
    Cached(0, AdsInfor(4, "v", "https://games.example/Four", "Four"));
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    auto* event = slot->gameObject()->AddComponent<lq::CrossAdsEvent>();
    event->container = slot;
    event->ShowCrossAds();
    EXPECT_TRUE(cross->crossAdsView->gameObject()->activeSelf());
    Step(int(0.55f / lqtest::kDt));
    EXPECT_TRUE(Tv()->activeSelf()) << "revealed 0.5 s after the slot asked";
    // Hiding after the reveal also switches off the inner objects, unlike hiding during the delay,
    // where the pending reveal still turns them on.
    event->HideCrossAds();
    EXPECT_FALSE(cross->crossAdsView->gameObject()->activeSelf());
    EXPECT_FALSE(Tv()->activeSelf());
    EXPECT_FALSE(cross->obcrossinstall->activeSelf());
}

using Behaviour = TestHttpServer::Behaviour;
using Response = TestHttpServer::Response;

// Counts lines, not matches: a line that contains the text twice adds 1.
int LinesWith(const lqtest::LogCapture& log, const std::string& part) {
    int n = 0;
    for (auto& l : log.Lines())
        n += l.find(part) != std::string::npos;
    return n;
}

TEST_F(CrossPromoTest, HostileVideoServersCacheNothingAndSayItInOneLine) {
    // Low limits keep the test short: the stalled and trickling answers run into the half-second
    // timeout, the endless one into the limit of 100000 bytes.
    lq::Settings::Set("crosspromo.timeout", "0.5");
    lq::Settings::Set("crosspromo.maxbytes", "100000");
    const std::string playlist =
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + (data / "source.mp4") + "\n#EXT-X-ENDLIST\n";
    // The playlist and the file redirect both point at this real, playable video. If either were
    // followed it would succeed, so an empty cache shows that it was refused and not that the
    // target was missing. Its name has no leading dot, so Temporaries does not count it.
    lq::AppFolders::WriteFileAtomic(data / "source.mp4", std::string_view(VideoBytes()));
    server.Route("/500.mp4", {500, "oops", "text/plain"});
    server.Route("/reset.mp4", Response::Misbehave(Behaviour::Reset));
    server.Route("/trickle.mp4", Response::Misbehave(Behaviour::Trickle, VideoBytes()));
    server.Route("/hang.mp4", Response::Misbehave(Behaviour::Hang));
    server.Route("/huge.mp4", Response::Endless(1ull << 30));
    server.Route("/playlist.mp4", {200, playlist, "application/vnd.apple.mpegurl"});
    server.Route("/tofile.mp4", Response::Redirect("file://" + (data / "source.mp4")));
    server.Route("/page.mp4", {200, "<html><body>Welcome!</body></html>", "text/html"});
    // The type and status of this answer are right, but only the first third of the video is
    // there, so neither can serve as proof of a complete file.
    server.Route("/half.mp4", {200, VideoBytes().substr(0, VideoBytes().size() / 3), "video/mp4"});
    StartRun();
    for (const char* path : {"/missing.mp4", "/500.mp4", "/reset.mp4", "/trickle.mp4", "/hang.mp4",
                             "/huge.mp4", "/playlist.mp4", "/tofile.mp4", "/page.mp4", "/half.mp4"}) {
        SCOPED_TRACE(path);
        // A new capture for each path keeps the count of one error line from including earlier
        // failures.
        lqtest::LogCapture lines;
        LoadCatalogue(Catalogue({{3, path, "Three"}}));
        EXPECT_EQ(lines.Errors().size(), 1u);
        EXPECT_EQ(LinesWith(lines, "download error"), 1) << (lines.Errors().empty() ? "" : lines.Errors()[0]);
        EXPECT_FALSE(lq::AppFolders::FileExists(CachePath(3)));
        EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), "");
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    }
}

TEST_F(CrossPromoTest, ALongCatalogueIsCutAndAHugeStoredCountIsRepaired) {
    StartRun();
    // The 20000 well-formed records differ only in ID, so the request count shows directly how
    // many of them were kept.
    std::string catalogue;
    for (int i = 0; i < 20000; ++i)
        catalogue += std::to_string(i) + "-" + server.Url("/one.mp4") + "-https://g.example/-G;";
    LoadCatalogue(catalogue);
    EXPECT_EQ(server.Requests(), KScrossinstall::kMaxGames);
    EXPECT_EQ(cross->listCrossInfo.size(), size_t(KScrossinstall::kMaxGames));
    EXPECT_EQ(KScrossinstall::CrossAdsTotal(), KScrossinstall::kMaxGames);
    EXPECT_EQ(LinesWith(log, "only the first"), 1);
    {
        // Twenty thousand broken records: a bounded head is read, with a bounded number of lines.
        lqtest::LogCapture lines;
        std::string garbage;
        for (int i = 0; i < 20000; ++i)
            garbage += "x-y;";
        cross->InitCrossAds(garbage);
        Step();
        // With nothing but broken records the kept-games limit is never reached, so reading has to
        // stop by another bound. The number of error lines therefore depends on kMaxGames and not
        // on the length of the text.
        EXPECT_LE(lines.Errors().size(), size_t(4 * KScrossinstall::kMaxGames + 1));
        EXPECT_EQ(cross->ActiveDownloads(), 0);
    }

    // Far more than the positions that can exist. The first show cuts the value to kMaxGames and
    // writes it back, so the second show reads a valid count and has nothing to log.
    lq::PlayerPrefs::SetInt("CROSS_TOTAL", 2000000000);
    lqtest::LogCapture lines;
    bridge->ShowCrossAds(slot, 0.5f);
    ASSERT_TRUE(cross->input) << "the stored games are still shown";
    EXPECT_EQ(lq::PlayerPrefs::GetInt("CROSS_TOTAL"), KScrossinstall::kMaxGames) << "repaired in the store";
    EXPECT_EQ(LinesWith(lines, "CROSS_TOTAL"), 1);
    bridge->ShowCrossAds(slot, 0.5f);
    EXPECT_EQ(LinesWith(lines, "CROSS_TOTAL"), 1) << "one line, not one per show";
}

TEST_F(CrossPromoTest, UnfinishedDownloadsOfEndedRunsAreSweptAtStart) {
    // Gets a process ID that is known to have ended. The child leaves through _exit so that it
    // runs none of the test program's exit handlers, and waitpid is needed because an ended child
    // still occupies its ID until it is collected.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0); // a process id that has ended
    // The process ID after "tmp-" says which run was writing the file. Only a dotted temporary
    // name whose process has ended is swept: this process's own file stays, and so do .keep and
    // notes.tmp-1, which lack one part of the pattern.
    const std::string dead = ".cache3.mp4.tmp-" + std::to_string(child) + "-0";
    const std::string mine = ".cache4.mp4.tmp-" + std::to_string(::getpid()) + "-dl9";
    for (const std::string& name : {dead, mine, std::string(".keep"), std::string("notes.tmp-1")})
        lq::AppFolders::WriteFileAtomic(data / name, std::string_view("half a video"));
    StartRun();
    EXPECT_FALSE(lq::AppFolders::FileExists(data / dead));
    EXPECT_TRUE(lq::AppFolders::FileExists(data / mine)) << "this run may still be writing it";
    EXPECT_TRUE(lq::AppFolders::FileExists(data / ".keep"));
    EXPECT_TRUE(lq::AppFolders::FileExists(data / "notes.tmp-1"));
}

TEST_F(CrossPromoTest, ACachedVideoThatDoesNotPlayIsRemovedAndFetchedAgainOncePerRun) {
    server.Route("/broken.mp4", {200, "not a video at all", "video/mp4"});
    const AdsInfor one(1, server.Url("/one.mp4"), "https://games.example/One", "One");
    // Puts a damaged file beside a matching record. The catalogue check sees only that both exist,
    // so the damage comes to light when the player tries to open the file.
    Cached(0, one, "a video cut short by a full disk");
    KScrossinstall::SetCrossAdsTotal(1);
    StartRun();
    LoadCatalogue(Catalogue({{1, "/one.mp4", "One"}}));
    EXPECT_EQ(server.Requests(), 0) << "the record and the file say it is complete";

    lqtest::LogCapture lines;
    bridge->ShowCrossAds(slot, 0.1f);
    Step(int(0.2f / lqtest::kDt));
    EXPECT_FALSE(Tv()->activeSelf()) << "no blank screen";
    // Both conditions are needed: before the new fetch starts the number of active downloads is
    // also zero, so waiting for that alone could end too early.
    ASSERT_TRUE(StepUntilIo([&] { return cross->ActiveDownloads() == 0 && server.Requests() == 1; }));
    EXPECT_EQ(ReadAll(CachePath(1)), VideoBytes()) << "fetched again";
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), one.ToJson());

    // Broken again (the server now serves garbage that passes as a cached file): removed, not
    // fetched a second time in this run.
    server.Route("/one.mp4", {200, "still not a video", "video/mp4"});
    // Only the file is damaged; the record from the second fetch is still in place, so the game is
    // again a candidate for the next show.
    lq::AppFolders::WriteFileAtomic(CachePath(1), std::string_view("damaged again"));
    // Both shows use the same cache path. Clearing the player's state keeps the earlier good
    // playback from standing in for the damaged file.
    cross->videoPlayer->Stop();
    cross->videoPlayer->url = "";
    bridge->ShowCrossAds(slot, 0.1f);
    Step(int(0.2f / lqtest::kDt));
    Step(5);
    EXPECT_FALSE(lq::AppFolders::FileExists(CachePath(1)));
    // The record goes together with the file, so the position counts as empty and a later run can
    // fetch the video again.
    EXPECT_EQ(lq::PlayerPrefs::GetString("adsInfor0"), "");
    EXPECT_EQ(cross->ActiveDownloads(), 0);
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(CrossPromoTest, LeavingTheRunMidDownloadCancelsItAndLeavesNoFile) {
    server.Route("/hang.mp4", Response::Misbehave(Behaviour::Hang));
    StartRun();
    // LoadCatalogue would not do here, because it waits until no download is active and this one
    // has to be caught while it hangs.
    cross->InitCrossAds(Catalogue({{6, "/hang.mp4", "Six"}}));
    Step();
    // Once the server has seen the request the transfer is truly under way, with one temporary
    // file in the folder.
    ASSERT_TRUE(StepUntilIo([&] { return server.Requests() == 1; }));
    EXPECT_EQ(cross->ActiveDownloads(), 1);
    EXPECT_EQ(Temporaries().size(), 1u);
    // Destroying the scene is what ends the run. By the time reset() returns the download must be
    // cancelled and its temporary file deleted, since the checks below do not wait.
    scene.reset();
    scene = std::make_unique<lq::Scene>();
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_FALSE(lq::AppFolders::FileExists(CachePath(6)));
}

// Uses a bare view without manager, bridge or slot. The first tap has no listener and must pass
// quietly; the second reaches the one added in between, so the count is 1 and not 2.
TEST(CrossAdsViewAlone, TapWithNothingAttachedDoesNothing) {
    lq::Scene scene;
    auto* view = (new lq::GameObject("View"))->AddComponent<lq::CrossAdsView>();
    view->ClickCross();
    int taps = 0;
    view->OnClickCross.AddListener([&] { ++taps; });
    view->ClickCross();
    EXPECT_EQ(taps, 1);
}

} // namespace
