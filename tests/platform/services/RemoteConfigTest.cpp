/*
 * Checks a remote configuration client against a test HTTP server on the same machine: fetching,
 * activating, throttling, caching and closing. A fetch only stores values; GetString shows them
 * after ActivateFetched, and a failed fetch must leave the readable values as they were. The
 * fixture supplies the server's routes, a clock that the tests move by hand, and a log sink that
 * collects error lines. Fetches run in the background, so tests wait on the returned Task before
 * they check its outcome.
 */
#include "support/TestHttpServer.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/services/RemoteConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using lq::FetchFailureReason;
using lq::FetchStatus;
using lq::RemoteConfig;
using lqtest::TestHttpServer;

constexpr double kWait = 10; // bound on a loopback fetch, not a timing rule

class RemoteConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dispatcher's queue is shared by the whole program, so callbacks left by an earlier
        // test are dropped first.
        lq::MainThreadDispatcher::Clear();
        server.Route("/config.json",
                     {200, R"({"adduration": "30", "ad_inhouse": "1-a-b-Name", "count": 5})"});
        server.Route("/broken.json", {200, R"({"adduration": "30", )"});
        server.Route("/array.json", {200, "[1, 2, 3]"});
        server.Route("/deep.json",
                     {200, R"({"adduration": )" + std::string(100000, '[') + std::string(100000, ']') + "}"});
        sink = lq::Log::AddSink([this](lq::Log::Level level, std::string_view line) {
            // Lines can be logged from the fetching thread while the test reads the list.
            std::lock_guard lock(mutex);
            if (level == lq::Log::Level::Error) errors.push_back(std::string(line));
        });
    }
    // The sink writes into this fixture, so it must be gone before the members are.
    void TearDown() override { lq::Log::RemoveSink(sink); }

    RemoteConfig::Config At(const std::string& path) {
        RemoteConfig::Config c;
        // An empty path gives an empty address, which means that remote configuration is off,
        // instead of the server's root.
        c.url = path.empty() ? "" : server.Url(path);
        // Reads the member at each call, so a test moves time for an existing RemoteConfig just by
        // changing clock.
        c.now = [this] { return clock; };
        return c;
    }
    std::vector<std::string> Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }

    TestHttpServer server;
    // RemoteConfig is given a pointer to this client. The tests keep their RemoteConfig objects as
    // locals, so those are gone before it is.
    lq::HttpClient http;
    double clock = 1700000000; // 2023-11-14 22:13:20 UTC
    int sink = 0;
    std::mutex mutex;
    std::vector<std::string> errors;
};

TEST_F(RemoteConfigTest, FetchedValuesReplaceDefaultsOnceActivated) {
    RemoteConfig rc(At("/config.json"), &http);
    ASSERT_TRUE(rc.SetDefaults({{"adduration", ""}, {"ad_inhouse", ""}, {"only_default", "d"}}).Wait(kWait));
    lq::Task fetch = rc.FetchAsync(0);
    bool onMain = false;
    // The callback waits in the dispatcher's queue until Drain runs it on this thread. It stores
    // IsCompleted, so onMain turns true only for a fetch that succeeded.
    fetch.ContinueWithOnMainThread([&](const lq::Task& t) { onMain = t.IsCompleted(); });
    ASSERT_TRUE(fetch.Wait(kWait));
    EXPECT_TRUE(fetch.IsCompleted());
    EXPECT_EQ(rc.Info().lastFetchStatus, FetchStatus::Success);
    EXPECT_EQ(rc.GetString("adduration"), "") << "fetched values wait for activation";

    lq::MainThreadDispatcher::Drain();
    EXPECT_TRUE(onMain);

    auto activated = rc.ActivateFetched();
    // Read before waiting on the activation task, since the values have to be in place when the
    // call returns.
    EXPECT_EQ(rc.GetString("adduration"), "30") << "readable right after the activation call";
    EXPECT_EQ(rc.GetString("ad_inhouse"), "1-a-b-Name");
    EXPECT_EQ(rc.GetString("count"), "5") << "non-text values read as their JSON text";
    EXPECT_EQ(rc.GetString("only_default"), "d");
    EXPECT_EQ(rc.GetString("absent"), "");
    // Keys come back sorted and include the default that the server never sent.
    EXPECT_EQ(rc.Keys(), (std::vector<std::string>{"ad_inhouse", "adduration", "count", "only_default"}));
    ASSERT_TRUE(activated.Wait(kWait));
    EXPECT_TRUE(activated.Result());
    auto again = rc.ActivateFetched();
    ASSERT_TRUE(again.Wait(kWait));
    EXPECT_FALSE(again.Result()) << "nothing new to activate";
}

TEST_F(RemoteConfigTest, FailedFetchesFaultWithTheReasonAndApplyNothing) {
    struct Case {
        const char* name;
        std::string url;
        const char* logged;
    } cases[] = {
        {"malformed document", server.Url("/broken.json"), "not valid JSON"},
        {"not an object", server.Url("/array.json"), "not a JSON object"},
        // 200 KB of nesting: printing the values back would run out of stack.
        {"nested 100,000 deep", server.Url("/deep.json"), "nested deeper than 64 levels at /adduration/0/0"},
        {"HTTP error", server.Url("/missing.json"), "HTTP 404"},
        {"nothing listening", TestHttpServer::RefusedUrl(), "failed"},
        {"no address configured", "", nullptr}, // remote configuration is off: no error line
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases hold complete addresses, one of them not on the test server, so only the clock
        // is taken from At and the address is set by hand.
        RemoteConfig::Config bad = At("");
        bad.url = c.url;
        RemoteConfig failing(bad, &http);
        failing.SetDefaults({{"adduration", ""}});
        {
            std::lock_guard lock(mutex);
            // The list collects over the whole test, so it is emptied to count only this case's
            // lines.
            errors.clear();
        }
        lq::Task t = failing.FetchAsync(0);
        ASSERT_TRUE(t.Wait(kWait));
        EXPECT_TRUE(t.IsFaulted());
        ASSERT_FALSE(t.Errors().empty());
        EXPECT_EQ(failing.Info().lastFetchStatus, FetchStatus::Failure);
        EXPECT_EQ(failing.Info().lastFetchFailureReason, FetchFailureReason::Error);
        // Activation is tried on purpose after the failure, to show that there is nothing for it
        // to apply.
        failing.ActivateFetched();
        EXPECT_EQ(failing.GetString("adduration"), "") << "a failed fetch applies nothing";
        auto errs = Errors();
        // Without an address the fetch still faults, but it must log nothing, so the check for
        // exactly one line is skipped.
        if (!c.logged) {
            EXPECT_TRUE(errs.empty()) << errs[0];
            continue;
        }
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find(c.logged), std::string::npos) << errs[0];
    }
}

TEST_F(RemoteConfigTest, MalformedFetchLeavesEarlierFetchedValuesActive) {
    RemoteConfig rc(At("/config.json"), &http);
    ASSERT_TRUE(rc.FetchAsync(0).Wait(kWait));
    rc.ActivateFetched();
    server.Route("/config.json", {200, "{\"adduration\": 12"}); // the server now sends a broken file
    lq::Task t = rc.FetchAsync(0);
    ASSERT_TRUE(t.Wait(kWait));
    EXPECT_TRUE(t.IsFaulted());
    auto activated = rc.ActivateFetched();
    ASSERT_TRUE(activated.Wait(kWait));
    // The first document is already active and the second never became a fetched one, so there is
    // nothing new to activate.
    EXPECT_FALSE(activated.Result());
    EXPECT_EQ(rc.GetString("adduration"), "30");
}

TEST_F(RemoteConfigTest, TooManyFetchesInTheWindowAreThrottled) {
    auto cfg = At("/config.json");
    // Two fetches are allowed in any 60 s. They are made at 0 and 10 s, so the third one at 20 s
    // is refused until the first is 60 s old.
    cfg.throttleMax = 2;
    cfg.throttleWindow = 60;
    RemoteConfig rc(cfg, &http);
    ASSERT_TRUE(rc.FetchAsync(0).Wait(kWait));
    clock += 10;
    ASSERT_TRUE(rc.FetchAsync(0).Wait(kWait));
    clock += 10;
    lq::Task third = rc.FetchAsync(0);
    ASSERT_TRUE(third.Wait(kWait));
    EXPECT_TRUE(third.IsFaulted());
    EXPECT_EQ(third.Errors().at(0).code, "Throttled");
    lq::FetchInfo info = rc.Info();
    EXPECT_EQ(info.lastFetchStatus, FetchStatus::Failure);
    EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(info.throttledEndTime, "2023-11-14 22:14:20 UTC") << "60 s after the oldest counted fetch";
    EXPECT_EQ(server.Requests(), 2) << "a throttled fetch never reaches the server";

    // The clock now stands at 61 s, so only the fetch made at 10 s still counts and there is room
    // for another.
    clock += 41; // the first fetch has left the window
    lq::Task fourth = rc.FetchAsync(0);
    ASSERT_TRUE(fourth.Wait(kWait));
    EXPECT_TRUE(fourth.IsCompleted());
    EXPECT_EQ(rc.Info().throttledEndTime, "");
}

TEST_F(RemoteConfigTest, CacheExpiryServesARecentFetchWithoutAskingTheServer) {
    RemoteConfig rc(At("/config.json"), &http);
    ASSERT_TRUE(rc.FetchAsync(3600).Wait(kWait));
    // The stored fetch is 100 s old, well under the 3600 s allowed, so it is used and the request
    // count stays at 1.
    clock += 100;
    lq::Task cached = rc.FetchAsync(3600);
    ASSERT_TRUE(cached.Wait(kWait));
    EXPECT_TRUE(cached.IsCompleted());
    EXPECT_EQ(server.Requests(), 1);
    ASSERT_TRUE(rc.FetchAsync(0).Wait(kWait));
    EXPECT_EQ(server.Requests(), 2) << "expiry 0 always asks";
}

} // namespace

namespace {

TEST_F(RemoteConfigTest, HostileServersFailTheFetchInOneLineAndApplyNothing) {
    using B = TestHttpServer::Behaviour;
    using R = TestHttpServer::Response;
    server.Route("/reset.json", R::Misbehave(B::Reset));
    // The body would be a valid document if it ever arrived whole, so only the time limit keeps
    // its value out.
    server.Route("/trickle.json", R::Misbehave(B::Trickle, R"({"adduration": "99"})"));
    server.Route("/hang.json", R::Misbehave(B::Hang));
    server.Route("/huge.json", R::Endless(1ull << 30));
    // Valid JSON, but the 5000 bytes of padding push it over the 4096 byte limit used for this
    // case.
    server.Route("/padded.json", {200, R"({"adduration": "99", "pad": ")" + std::string(5000, 'x') + "\"}"});
    // A redirect away from HTTP to a local file must not be followed.
    server.Route("/tofile.json", R::Redirect("file:///etc/hostname"));
    server.Route("/page.json", {200, "<html>Welcome</html>", "text/html"});
    // 200 KB, within the size cap below: only the depth limit stops it.
    server.Route("/deep.json", {200, R"({"adduration": "99", "x": )" + std::string(100000, '[') +
                                         std::string(100000, ']') + "}"});
    // The address to fetch, a text its error line must contain, and the size limit. Only the deep
    // document gets a larger limit, 1 << 20 or 1,048,576 bytes, so that its roughly 200,000 bytes
    // pass the size check and reach the depth check.
    struct Case {
        const char* path;
        const char* logged;
        size_t maxBytes = 4096;
    } cases[] = {
        {"/reset.json", "failed"},       {"/trickle.json", "timed out"},
        {"/hang.json", "timed out"},     {"/huge.json", "larger than"},
        {"/padded.json", "larger than"}, {"/tofile.json", "file"},
        {"/page.json", "page.json"},     {"/deep.json", "nested deeper than 64 levels at /x/0/0", 1 << 20},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        RemoteConfig::Config config = At(c.path);
        config.maxBytes = c.maxBytes;
        // Short enough that the trickling and hanging servers time out long before kWait is
        // reached.
        config.timeoutSeconds = 0.5;
        {
            std::lock_guard lock(mutex);
            errors.clear();
        }
        RemoteConfig hostile(config, &http);
        lq::Task t = hostile.FetchAsync(0);
        ASSERT_TRUE(t.Wait(kWait));
        EXPECT_TRUE(t.IsFaulted());
        auto errs = Errors();
        // Exactly one line: a failure must neither pass in silence nor be reported twice.
        ASSERT_EQ(errs.size(), 1u);
        EXPECT_NE(errs[0].find(c.logged), std::string::npos) << errs[0];
        auto activated = hostile.ActivateFetched();
        ASSERT_TRUE(activated.Wait(kWait));
        EXPECT_FALSE(activated.Result()) << "nothing of it is applied";
        // Some of these documents do contain a value for this key, so an empty result shows that
        // no part of them was taken over.
        EXPECT_EQ(hostile.GetString("adduration"), "");
    }
}

TEST_F(RemoteConfigTest, ClosingDuringAFetchFromASlowServerTakesUnderASecond) {
    // Two bytes a second: under no transfer speed limit, and far from done.
    using R = TestHttpServer::Response;
    // 200,002 bytes at two bytes a second would take more than a day, so only an abandoned
    // transfer can end in time.
    server.Route("/slow.json",
                 R::Misbehave(TestHttpServer::Behaviour::Trickle, std::string(200000, ' ') + "{}"));
    server.Route("/silent.json", R::Misbehave(TestHttpServer::Behaviour::Hang));
    for (const char* path : {"/slow.json", "/silent.json"}) {
        SCOPED_TRACE(path);
        auto rc = std::make_unique<RemoteConfig>(At(path), &http);
        lq::Task fetch = rc->FetchAsync(0);
        for (int i = 0; i < 400 && server.Requests() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = std::chrono::steady_clock::now();
        // Destroying the object has to cut the running transfer short instead of waiting for the
        // server.
        rc.reset();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
        // The task outlives the object that made it and must end up faulted, so that nobody
        // holding it waits for ever.
        EXPECT_TRUE(fetch.IsFaulted());
    }
}

} // namespace
