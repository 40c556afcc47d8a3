/*
 * Runs the start-up service control against a local HTTP server and a scratch message inbox. Start
 * installs the remote configuration and messaging, then adds the components; from there the
 * control checks dependencies, starts messaging if they are available, and fetches a configuration
 * that can change the interstitial interval and feed the cross-promotion manager. Progress is
 * followed through captured log lines, since the work finishes over real input and output. The
 * ServiceControlParts tests call the static helpers directly, without a scene.
 */
#include "ServicesFixture.h"

#include <regex>

#include "crosspromo/KScrossinstall.h"
#include "platform/net/HttpClient.h"
#include "platform/services/Messaging.h"
#include "platform/services/RemoteConfig.h"
#include "platform/storage/AppFolders.h"
#include "services/Bridge.h"
#include "services/ServiceControl.h"
#include "services/ShowAds.h"
#include "support/TestHttpServer.h"

namespace {

using lq::GlobalVariable;
using lq::ServiceControl;
using lqtest::TestHttpServer;

class ServiceControlTest : public lqtest::ServicesTest {
  protected:
    ServiceControlTest() {
        lq::AppFolders::SetDataDir(dataDir.Path());
        messaging.SetInboxDir(dataDir / "inbox");
    }
    // The scene must go here, not in the base destructor: its components use the remote
    // configuration and messaging, which are members of this class and are destroyed before the
    // base destructor runs.
    ~ServiceControlTest() override {
        scene.reset();
        lq::AppFolders::SetDataDir("");
    }

    /// The start-up services object with the configuration served at `path`.
    void Start(const std::string& path) {
        lq::RemoteConfig::Config c;
        c.url = server.Url(path);
        c.throttleMax = 0;
        remote = std::make_unique<lq::RemoteConfig>(c, &http);
        // Starting from the installed set keeps the fixture's ads, social and analytics; only the
        // two services below are replaced. Install comes before the components are added, so they
        // start with the complete set.
        lq::Services s = lq::Services::Current();
        s.remoteConfig = remote.get();
        s.messaging = &messaging;
        lq::Services::Install(s);
        auto* go = new lq::GameObject("Services");
        showAds = go->AddComponent<lq::ShowAds>();
        go->AddComponent<lq::Bridge>();
        cross = go->AddComponent<lq::KScrossinstall>();
        control = go->AddComponent<ServiceControl>();
    }
    // Steps frames until the line appears, because a server reply takes real time and no fixed
    // frame count would be reliable.
    bool WaitForLine(const std::string& line) {
        return StepUntilIo([&] { return log.Has(line); });
    }

    lqtest::ScratchDir dataDir;
    TestHttpServer server;
    // Declared before remote, which holds a pointer to it. Members are destroyed in reverse order,
    // so the client outlives its user.
    lq::HttpClient http;
    lq::Messaging messaging;
    std::unique_ptr<lq::RemoteConfig> remote;
    lqtest::LogCapture log;
    lq::ShowAds* showAds = nullptr;
    lq::KScrossinstall* cross = nullptr;
    ServiceControl* control = nullptr;
};

TEST_F(ServiceControlTest, RemoteIntervalOfThirtySecondsPacesInterstitials) {
    // The interval arrives as text and becomes a float number of seconds in timerad.
    server.Route("/config.json", {200, R"({"adduration": "30", "ad_inhouse": ""})"});
    Start("/config.json");
    ASSERT_TRUE(WaitForLine("key: adduration"));
    EXPECT_EQ(GlobalVariable::timerad, 30.0f);
    EXPECT_TRUE(log.Has("Fetching data..."));
    EXPECT_TRUE(log.Has("Fetch completed successfully!"));
    EXPECT_TRUE(log.Has("key: ad_inhouse"));
    EXPECT_FALSE(log.Has("InitCrossAds")) << "an empty catalogue is not handed on";

    // At 20 s the default interval of 15 s would let the request through, so a refusal here proves
    // that the fetched 30 s is in use. The second request comes just after 30 s.
    AdvanceTo(20);
    const int before = ads.InterstitialsShown();
    showAds->ShowInterstitial();
    Step();
    EXPECT_EQ(ads.InterstitialsShown(), before) << "20 s is inside a 30 s interval";
    AdvanceTo(30.05);
    showAds->ShowInterstitial();
    Step();
    EXPECT_EQ(ads.InterstitialsShown(), before + 1);
}

TEST_F(ServiceControlTest, FailedFetchKeepsFifteenSecondsAndNoCatalogue) {
    Start("/missing.json"); // answered 404
    ASSERT_TRUE(WaitForLine("Fetch failed for unknown reason"));
    EXPECT_TRUE(log.Has("Fetch encountered an error."));
    // Extra frames give a late change the chance to appear before the defaults are checked.
    Step(5);
    EXPECT_EQ(GlobalVariable::timerad, 15.0f);
    EXPECT_FALSE(log.Contains("key: "));
    EXPECT_FALSE(log.Has("InitCrossAds"));
}

TEST_F(ServiceControlTest, CatalogueGoesToTheCrossPromotionManager) {
    // Semicolons separate the games and dashes the fields of one game, with the name as the fourth
    // field: the second entry gives "Other".
    server.Route("/config.json", {200, R"({"ad_inhouse": "1-a-b-Name;2-c-d-Other"})"});
    Start("/config.json");
    ASSERT_TRUE(WaitForLine("InitCrossAds"));
    Step(2);
    ASSERT_EQ(cross->listCrossInfo.size(), 2u);
    EXPECT_EQ(cross->listCrossInfo[1].NameGame, "Other");
    EXPECT_EQ(GlobalVariable::timerad, 15.0f) << "the absent interval reads as the empty default";
    // Looks for the key name instead of demanding an empty error list, so unrelated errors do not
    // fail the test.
    for (auto& e : log.Errors())
        EXPECT_EQ(e.find("adduration"), std::string::npos) << "the empty default is not a bad value: " << e;
}

TEST_F(ServiceControlTest, MalformedIntervalIsReportedAndIgnored) {
    server.Route("/config.json", {200, R"({"adduration": "thirty"})"});
    Start("/config.json");
    ASSERT_TRUE(WaitForLine("key: adduration"));
    EXPECT_EQ(GlobalVariable::timerad, 15.0f);
    bool reported = false;
    // One error line must hold both the quoted key and the rejected text; two lines with half each
    // do not count.
    for (auto& e : log.Errors())
        reported |= e.find("\"adduration\"") != std::string::npos && e.find("thirty") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(ServiceControlTest, PendingFetchLogsAndAppliesNothing) {
    Start("/config.json");
    // The task passed in is already complete, yet nothing may be applied: the handler has to go by
    // the state of the fetch, not by the task alone.
    control->FetchComplete(lq::Task::FromCompleted()); // before any fetch has finished
    EXPECT_TRUE(log.Has("Latest Fetch call still pending."));
    Step();
    EXPECT_FALSE(log.Contains("key: "));
}

TEST_F(ServiceControlTest, MessagingStartsOnceDependenciesAreAvailable) {
    server.Route("/config.json", {200, "{}"});
    Start("/config.json");
    ASSERT_TRUE(WaitForLine("RequestPermissionAsync completed"));
    ASSERT_TRUE(WaitForLine("SubscribeAsync completed"));
    EXPECT_TRUE(log.Has("Messaging initialized"));
    EXPECT_EQ(messaging.Topics(), (std::set<std::string>{"com.kestrow.larkenquest3"}));
    EXPECT_EQ(control->dependencyStatus.load(), lq::DependencyStatus::Available);
    EXPECT_FALSE(messaging.TokenRegistrationOnInitEnabled());
    ASSERT_TRUE(WaitForLine("Received Registration Token"));
    // A run of sixteen or more hex digits in any captured line counts as a leaked token, so the
    // arrival of a token may be logged but not its value.
    const std::regex tokenLike("[0-9a-f]{16,}");
    for (auto& line : log.Lines())
        EXPECT_FALSE(std::regex_search(line, tokenLike)) << line;

    // The file is put in place atomically, so a poll cannot read a half-written message.
    lq::AppFolders::WriteFileAtomic(
        dataDir / "inbox/m1.json",
        std::string_view(
            R"({"from": "/topics/news", "notification": {"title": "Hi", "body": "New levels"}, "data": {"b": "2", "a": "1"}})"));
    messaging.PollNow();
    // The message lists b before a; the log is expected to give the data sorted by key.
    const std::vector<std::string> want = {"Received a new message",
                                           "title: Hi",
                                           "body: New levels",
                                           "from: /topics/news",
                                           "data:",
                                           "  a: 1",
                                           "  b: 2"};
    auto lines = log.Lines();
    auto at = std::find(lines.begin(), lines.end(), want[0]);
    ASSERT_NE(at, lines.end());
    // The range is cut to the lines that exist. With fewer than seven left, the comparison fails
    // on length instead of reading past the end.
    EXPECT_EQ(std::vector<std::string>(at, at + std::min<long>(want.size(), lines.end() - at)), want);
}

TEST_F(ServiceControlTest, UnavailableDependenciesLeaveMessagingOffButStillFetch) {
    // Must be set before Start, so that the control finds it when it checks its dependencies.
    lq::Settings::Set("services.dependency", "UnavailableMissing");
    server.Route("/config.json", {200, R"({"adduration": "20"})"});
    Start("/config.json");
    // The dependency error comes first; the fetch is then awaited separately to show that it does
    // not hang on messaging.
    ASSERT_TRUE(StepUntilIo([&] { return !log.Errors().empty(); }));
    EXPECT_TRUE(log.Contains("UnavailableMissing"));
    ASSERT_TRUE(WaitForLine("key: adduration"));
    EXPECT_EQ(GlobalVariable::timerad, 20.0f);
    EXPECT_TRUE(messaging.Topics().empty());
    EXPECT_FALSE(log.Has("Messaging initialized"));
}

TEST_F(ServiceControlTest, SecondServiceControlDestroysItselfAndStartsNothing) {
    server.Route("/config.json", {200, "{}"});
    Start("/config.json");
    ASSERT_TRUE(WaitForLine("Fetch completed successfully!"));
    // Drops the first control's own "Fetching data..." line, which would otherwise be taken for
    // the second's.
    log.Clear();
    auto* later = new lq::GameObject("Later services");
    lq::Ref<lq::GameObject> laterRef(later);
    later->AddComponent<ServiceControl>();
    Step(3);
    EXPECT_FALSE(laterRef);
    EXPECT_FALSE(log.Has("Fetching data..."));
    EXPECT_EQ(ServiceControl::Instance(), control);
}

TEST(ServiceControlParts, IntervalTextMustBeAWholeNumber) {
    // Surrounding spaces and a sign are accepted, and zero and negative numbers parse too. The
    // starting -99 matches no expected value, so an unwritten result is noticed.
    const std::pair<const char*, int> good[] = {{"30", 30}, {" 45 ", 45}, {"+5", 5}, {"0", 0}, {"-3", -3}};
    for (auto [text, want] : good) {
        int v = -99;
        EXPECT_TRUE(ServiceControl::ParseAdDuration(text, v)) << text;
        EXPECT_EQ(v, want) << text;
    }
    // The whole text must be a number: "30s" and "3.5" fail although they begin with digits, and
    // 99999999999 does not fit an int. A failed parse leaves the caller's value alone, here 7.
    for (const char* bad : {"", "  ", "thirty", "30s", "3.5", "99999999999", "1e3", "0x10"}) {
        int v = 7;
        EXPECT_FALSE(ServiceControl::ParseAdDuration(bad, v)) << bad;
        EXPECT_EQ(v, 7);
    }
}

TEST(ServiceControlParts, TaskCompletionLinesAndResult) {
    lqtest::LogCapture log;
    lq::Task cancelled;
    cancelled.Cancel();
    EXPECT_FALSE(ServiceControl::LogTaskCompletion(cancelled, "SubscribeAsync"));
    EXPECT_TRUE(log.Has("SubscribeAsync canceled."));

    lq::Task faulted;
    // An error with a code is logged as "Error.", the code and the message; one without a code
    // gives the message alone.
    faulted.Fault(std::vector<lq::TaskError>{{"bad topic", "InvalidTopicName"}, {"disk full", ""}});
    EXPECT_FALSE(ServiceControl::LogTaskCompletion(faulted, "SubscribeAsync"));
    EXPECT_TRUE(log.Has("SubscribeAsync encounted an error."));
    EXPECT_TRUE(log.Has("Error.InvalidTopicName: bad topic"));
    EXPECT_TRUE(log.Has("disk full"));

    EXPECT_TRUE(ServiceControl::LogTaskCompletion(lq::Task::FromCompleted(), "RequestPermissionAsync"));
    EXPECT_TRUE(log.Has("RequestPermissionAsync completed"));
    // A fresh task has not finished in any way. It yields false as well, so true means completion
    // without fault or cancellation.
    EXPECT_FALSE(ServiceControl::LogTaskCompletion(lq::Task(), "Pending"));
}

TEST(ServiceControlParts, TokenIsNeverWritten) {
    lqtest::LogCapture log;
    ServiceControl::OnTokenReceived("tok-5ecret-value");
    EXPECT_FALSE(log.Contains("5ecret"));
    // One line reports the arrival; together with the check above, it carries no part of the
    // token.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ServiceControlParts, MessageWithoutOptionalPartsLogsOnlyTheHeader) {
    lqtest::LogCapture log;
    lq::Message m;
    m.link = "https://example.org/x";
    ServiceControl::OnMessageReceived(m);
    // The whole log is compared, so a label printed for an absent title, body, sender or data
    // would fail here.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Received a new message", "link: https://example.org/x"}));
}

} // namespace
