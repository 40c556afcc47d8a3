// The small stand-ins: analytics log, share sheet, social SDK and the dependency check.
#include "platform/services/TempDir.h"

#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/ServicePlatform.h"
#include "platform/services/Services.h"
#include "platform/services/ShareSheet.h"
#include "platform/services/SocialSdk.h"
#include "platform/storage/Settings.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using lqtest::TempDir;

// Settings and the main-thread queue are process-wide, so both are emptied on each side of a test.
// A setting left over would steer the next test, and an action left queued could hold references
// to locals that no longer exist.
class StandInsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lq::Settings::Clear();
        lq::MainThreadDispatcher::Clear();
    }
    void TearDown() override {
        lq::Settings::Clear();
        lq::MainThreadDispatcher::Clear();
    }
};

TEST_F(StandInsTest, AnalyticsAppendsOneJsonLinePerCall) {
    TempDir dir;
    std::string path = dir / "analytics.jsonl";
    // Plays the part of an earlier run. It ends in a newline, so the first appended record starts
    // on its own line and this one parses as docs[0].
    TempDir::Write(path, "{\"t\":1,\"event\":\"FromLastRun\"}\n");
    {
        // The inner scope destroys the logger before the file is read back, so the check does not
        // rest on when lines reach the disk.
        lq::Analytics a;
        a.SetLogPath(path);
        a.LogEvent("LevelLoaded_07");
        a.SetUserProperty("LevelLoaded", "lvl_07");
        // An empty event name is dropped: three calls give two records, and the file ends with 1 +
        // 2 = 3 lines.
        a.LogEvent("");
        auto records = a.Records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].event, "LevelLoaded_07");
        EXPECT_EQ(records[1].userProperty, "LevelLoaded");
        EXPECT_EQ(records[1].value, "lvl_07");
    }
    std::istringstream lines(TempDir::Read(path));
    std::vector<nlohmann::json> docs;
    for (std::string line; std::getline(lines, line);)
        docs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(docs.size(), 3u) << "earlier lines are kept";
    EXPECT_EQ(docs[1]["event"], "LevelLoaded_07");
    // A time counted from the start of the process would stay far below this bound; a Unix time in
    // seconds passes it.
    EXPECT_GT(docs[1]["t"].get<double>(), 1.6e9);
    EXPECT_EQ(docs[2]["userProperty"], "LevelLoaded");
    EXPECT_EQ(docs[2]["value"], "lvl_07");
    EXPECT_FALSE(docs[2].contains("event"));

    lq::Analytics noFile;
    // The parent folders do not exist. Whatever happens to the file, the event has to show up in
    // Records().
    noFile.SetLogPath((dir.Path() / "missing" / "folder" / "a.jsonl").string());
    noFile.LogEvent("Kept");
    EXPECT_EQ(noFile.Records().size(), 1u) << "an unwritable log still keeps the events in memory";
}

TEST_F(StandInsTest, ShareCopiesThePictureUnderANewNameEachTime) {
    TempDir dir;
    std::string picture = dir / "shared img.png";
    TempDir::Write(picture, "PNG-1");
    // Nothing in the test creates Pictures, so sharing has to make the folder. With share.open set
    // to false, the share record must say that nothing was opened.
    lq::Settings::Set("share.dir", (dir.Path() / "Pictures").string());
    lq::Settings::Set("share.open", "false");
    lq::ShareSheet sheet;
    ASSERT_TRUE(
        sheet.Share(picture, "Get for free now!", "Velmoran would be proud of you!", "Larken Quest 2"));
    // Taken by value, because the next successful share changes what LastShare gives.
    auto first = *sheet.LastShare();
    // The source keeps its name and only its content changes. A copy named after the source alone
    // would overwrite the first one, and PNG-1 would be lost.
    TempDir::Write(picture, "PNG-2");
    ASSERT_TRUE(sheet.Share(picture, "s", "t", "u"));
    auto second = *sheet.LastShare();

    EXPECT_NE(first.savedPath, second.savedPath);
    EXPECT_EQ(TempDir::Read(first.savedPath), "PNG-1") << "a later share never replaces an earlier picture";
    EXPECT_EQ(TempDir::Read(second.savedPath), "PNG-2");
    EXPECT_EQ(fs::path(first.savedPath).parent_path(), dir.Path() / "Pictures");
    EXPECT_EQ(fs::path(first.savedPath).extension(), ".png");
    EXPECT_EQ(first.subject, "Get for free now!");
    EXPECT_EQ(first.text, "Velmoran would be proud of you!");
    EXPECT_EQ(first.title, "Larken Quest 2");
    EXPECT_FALSE(first.opened);
    EXPECT_EQ(sheet.ShareCount(), 2);
    for (auto& e : fs::directory_iterator(dir.Path() / "Pictures"))
        EXPECT_NE(e.path().extension(), ".part") << "no temporary file is left behind";

    // A failed share leaves no trace: the count stays at 2 and the last record is still that of
    // the second picture.
    EXPECT_FALSE(sheet.Share(dir / "absent.png", "s", "t", "u"));
    EXPECT_EQ(sheet.ShareCount(), 2);
    EXPECT_EQ(sheet.LastShare()->savedPath, second.savedPath);
}

TEST_F(StandInsTest, SocialSdkInitialisesOnceAndActivatesOnlyAfterInit) {
    lq::SocialSdk sdk;
    EXPECT_FALSE(sdk.IsInitialized());
    // A call before Init is dropped, not kept for later. After the queue is drained and
    // ActivateApp is called again, the count is 1, not 2.
    sdk.ActivateApp();
    EXPECT_EQ(sdk.ActivateCalls(), 0);
    bool completed = false;
    std::vector<bool> shown;
    sdk.Init([&] { completed = true; }, [&](bool s) { shown.push_back(s); });
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_FALSE(completed) << "the completion comes through the main-thread queue";
    // Sent before the drain but checked after it, so the test accepts either direct or queued
    // delivery. The single entry in shown also proves that Init reports nothing by itself.
    sdk.NotifyGameShown(false);
    lq::MainThreadDispatcher::Drain();
    EXPECT_TRUE(completed);
    EXPECT_EQ(shown, std::vector<bool>{false});
    sdk.ActivateApp();
    EXPECT_EQ(sdk.ActivateCalls(), 1);
    EXPECT_EQ(sdk.InitCalls(), 1);
}

TEST_F(StandInsTest, DependencyCheckGivesTheConfiguredStatus) {
    struct Case {
        const char* setting;
        lq::DependencyStatus status;
    } cases[] = {
        {nullptr, lq::DependencyStatus::Available},
        {"UnavailableOther", lq::DependencyStatus::UnavailableOther},
        {"UnavailableMissing", lq::DependencyStatus::UnavailableMissing},
        {"NoSuchStatus", lq::DependencyStatus::UnavailableOther},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "default");
        // SetUp runs once for the whole table, so each row has to remove the setting of the row
        // before it.
        lq::Settings::Clear();
        if (c.setting) lq::Settings::Set("services.dependency", c.setting);
        auto task = lq::ServicePlatform::CheckAndFixDependenciesAsync();
        ASSERT_TRUE(task.Wait(10));
        EXPECT_EQ(task.Result(), c.status);
    }
}

TEST_F(StandInsTest, LocalServicesStartInTheDataFolderAndFrameDeliversAdCallbacksTheSameFrame) {
    TempDir dir;
    lq::Settings::Set("messaging.poll", "3600");
    lq::Services::StartLocal(dir.Path().string());
    auto& s = lq::Services::Current();
    ASSERT_TRUE(s.ads && s.localAds && s.social && s.analytics && s.remoteConfig && s.messaging && s.share);
    // Both pointers lead to one object: ads is the general interface, localAds the same network by
    // its concrete type.
    EXPECT_EQ(s.ads, static_cast<lq::AdNetwork*>(s.localAds));
    s.analytics->LogEvent("LevelLoaded_01");
    EXPECT_TRUE(fs::exists(dir.Path() / "analytics.jsonl"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "inbox"));

    // The game's pattern: the SDK callback only enqueues; the main thread runs the reward.
    bool rewarded = false;
    s.ads->Subscribe(lq::AdEvent::RewardedVideoRewarded, [&](const lq::AdEventArgs&) {
        lq::MainThreadDispatcher::Post([&] { rewarded = true; });
    });
    s.ads->ShowRewardedVideo();
    int frames = 0;
    // The cap ends the loop if the reward never comes, so the test fails instead of hanging.
    while (!rewarded && frames < 1000) {
        lq::Services::Frame(1.0 / 60);
        ++frames;
    }
    EXPECT_TRUE(rewarded);
    // 5 s at 60 frames a second is 300 frames. To hit that number, Frame must advance the ads
    // before it drains the queue; the other way round, the posted reward would run on frame 301.
    EXPECT_EQ(frames, 300) << "the reward runs on the frame the 5 s video ends";

    lq::Services::Stop();
    EXPECT_EQ(lq::Services::Current().ads, nullptr);
    lq::Services::Frame(1.0 / 60); // harmless once stopped
}

} // namespace
