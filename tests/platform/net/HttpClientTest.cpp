/*
 * Runs HttpClient against local servers, from plain answers to ones that stall, never end or
 * redirect to other schemes. Get hands back a shared request while the transfer goes on elsewhere,
 * so a test calls Wait before it reads the status, body or error text. A failed request is either
 * an HTTP error, where the server answered with a bad status, or a network error, and it keeps no
 * body. Where both are used, the client is declared after the server, so it is destroyed first and
 * its transfers end while the server is still there.
 */
#include "platform/net/HttpClient.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using lq::HttpClient;
using lqtest::TestHttpServer;

constexpr double kWait = 10; // seconds; a bound on a local transfer, not a timing rule

TEST(HttpClient, GetReturnsBodyOf200) {
    TestHttpServer server;
    std::string big(300000, 'x'); // spans many socket reads
    server.Route("/a.bin", {200, big, "application/octet-stream"});
    HttpClient client;
    auto r = client.Get(server.Url("/a.bin"));
    ASSERT_TRUE(r->Wait(kWait));
    EXPECT_TRUE(r->Succeeded());
    EXPECT_FALSE(r->NetworkError());
    EXPECT_FALSE(r->HttpError());
    EXPECT_EQ(r->StatusCode(), 200);
    EXPECT_EQ(r->Bytes().size(), big.size());
    EXPECT_EQ(r->Text(), big);
    EXPECT_EQ(r->ErrorText(), "");
}

TEST(HttpClient, FailuresAreToldApartAsHttpOrNetworkErrors) {
    TestHttpServer server;
    server.Route("/boom", {500, "oops", "text/plain"});
    HttpClient client;
    struct Case {
        std::string url;
        bool network, http;
        long status;
        std::string errorStart;
    } cases[] = {
        {server.Url("/missing"), false, true, 404, "HTTP 404"},
        {server.Url("/boom"), false, true, 500, "HTTP 500"},
        {TestHttpServer::RefusedUrl(), true, false, 0, ""},
        {"ftp://127.0.0.1/file", true, false, 0, "only http"},
        {"file:///etc/passwd", true, false, 0, "only http"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = client.Get(c.url);
        ASSERT_TRUE(r->Wait(kWait));
        EXPECT_EQ(r->NetworkError(), c.network);
        EXPECT_EQ(r->HttpError(), c.http);
        EXPECT_EQ(r->StatusCode(), c.status);
        EXPECT_FALSE(r->ErrorText().empty());
        // rfind from position 0 can match at the start and nowhere else, so "HTTP 404" has to open
        // the text, not just occur in it.
        EXPECT_EQ(r->ErrorText().rfind(c.errorStart, 0), 0u) << r->ErrorText();
        EXPECT_TRUE(r->Bytes().empty()) << "an error page must never pass for a downloaded file";
    }
}

TEST(HttpClient, RequestsRunSideBySideAndCompleteOffTheCallingThread) {
    TestHttpServer server;
    server.Route("/v", {200, "video", "video/mp4"});
    HttpClient client;
    // Atomic because the callbacks write these from other threads, perhaps several at once.
    std::atomic<int> done{0};
    std::atomic<bool> onCaller{false};
    auto caller = std::this_thread::get_id();
    std::vector<std::shared_ptr<lq::HttpRequest>> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(client.Get(server.Url("/v"), [&](lq::HttpRequest& r) {
            if (std::this_thread::get_id() == caller) onCaller = true;
            if (r.Succeeded()) ++done;
        }));
    for (auto& r : requests)
        ASSERT_TRUE(r->Wait(kWait));
    EXPECT_EQ(done, 8) << "Done() must not turn true before onDone has run";
    EXPECT_FALSE(onCaller);
}

TEST(HttpClient, OversizedResponseIsANetworkError) {
    TestHttpServer server;
    server.Route("/big", {200, std::string(5000, 'y'), "text/plain"});
    HttpClient::Options o;
    // A fifth of the 5000-byte body, so the transfer has to be given up partway and the bytes
    // already received thrown away.
    o.maxBytes = 1000;
    HttpClient client(o);
    auto r = client.Get(server.Url("/big"));
    ASSERT_TRUE(r->Wait(kWait));
    EXPECT_TRUE(r->NetworkError());
    EXPECT_NE(r->ErrorText().find("larger than"), std::string::npos);
    EXPECT_TRUE(r->Bytes().empty());
}

TEST(HttpClient, DestroyingTheClientEndsPendingRequests) {
    // Declared outside the block so that the request outlives its client and can still be read
    // afterwards.
    std::shared_ptr<lq::HttpRequest> r;
    {
        HttpClient client;
        // A listener that never accepts: the connection is made, no answer ever comes.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // sin_port stays 0, so bind picks a free port, and getsockname reads it back for the URL.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        r = client.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/slow");
        // Shows that the request was still pending, so its end can be put down to the client's
        // destruction.
        EXPECT_FALSE(r->Done());
        // client goes out of scope here while the server never answers
        ::close(fd);
    }
    // There is no Wait here on purpose: once the client's destructor has returned, the request
    // must already be finished.
    ASSERT_TRUE(r->Done());
    EXPECT_TRUE(r->NetworkError());
}

} // namespace

namespace {

using Behaviour = TestHttpServer::Behaviour;

// A temporary directory of its own for a test, removed with everything in it when the object goes
// out of scope.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lq-net-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
        // only after the call; on failure the path is left empty.
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch() {
        // The error_code form reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Opened as binary so that the bytes compare unchanged. A file that cannot be opened reads as
// empty text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Wall time of `f`, in seconds: a bound on giving up and on exit, never a game timing rule.
template <class F> double Seconds(F&& f) {
    // steady_clock never runs backwards, so setting the system time during a test cannot spoil the
    // result.
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(HttpClient, HostileServersEndAsOneErrorWithNothingKept) {
    TestHttpServer server;
    server.Route("/reset", TestHttpServer::Response::Misbehave(Behaviour::Reset));
    // This body is exactly as long as the 1000-byte limit set below, so the request has to fail on
    // time and not on size.
    server.Route("/trickle", TestHttpServer::Response::Misbehave(Behaviour::Trickle, std::string(1000, 'x')));
    server.Route("/hang", TestHttpServer::Response::Misbehave(Behaviour::Hang));
    server.Route("/huge", TestHttpServer::Response::Endless(1ull << 30));
    server.Route("/unannounced", TestHttpServer::Response::Endless(4000));
    server.Route("/tofile", TestHttpServer::Response::Redirect("file:///etc/passwd"));
    server.Route("/toftp", TestHttpServer::Response::Redirect("ftp://127.0.0.1/x"));
    // The first hop leads to an ordinary http address and the next one to a file, so the scheme
    // has to be checked at each redirect, not just the first.
    server.Route("/hop", TestHttpServer::Response::Redirect(server.Url("/tofile")));
    HttpClient::Options o;
    // Far below kWait, 0.5 s against 10 s, so a stalled transfer is ended by the client's own
    // limit and not by the test giving up.
    o.totalTimeoutSeconds = 0.5;
    o.maxBytes = 1000;
    HttpClient client(o);
    struct Case {
        const char* path;
        const char* errorHas;
    } cases[] = {
        {"/reset", ""},
        {"/trickle", "timed out"},
        {"/hang", "timed out"},
        {"/huge", "larger than"},
        {"/unannounced", "larger than"},
        {"/tofile", "file"},
        {"/toftp", "ftp"},
        {"/hop", "file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = client.Get(server.Url(c.path));
        ASSERT_TRUE(r->Wait(kWait));
        EXPECT_TRUE(r->NetworkError());
        EXPECT_FALSE(r->Succeeded());
        EXPECT_NE(r->ErrorText().find(c.errorHas), std::string::npos) << r->ErrorText();
        EXPECT_TRUE(r->Bytes().empty());
    }
}

TEST(HttpClient, RedirectsToHttpAreFollowed) {
    TestHttpServer server;
    // The target's scheme is what sets this apart from the refused redirects; the body kept is the
    // one from the final answer.
    server.Route("/moved", TestHttpServer::Response::Redirect(server.Url("/here"), 301));
    server.Route("/here", {200, "arrived", "text/plain"});
    HttpClient client;
    auto r = client.Get(server.Url("/moved"));
    ASSERT_TRUE(r->Wait(kWait));
    EXPECT_TRUE(r->Succeeded()) << r->ErrorText();
    EXPECT_EQ(r->Text(), "arrived");
}

TEST(HttpClient, StreamedBodyGoesToTheFileAndFailuresLeaveNoFile) {
    Scratch dir;
    TestHttpServer server;
    const std::string big(300000, 'v');
    server.Route("/video", {200, big, "video/mp4"});
    server.Route("/huge", TestHttpServer::Response::Endless(1ull << 30));
    HttpClient client;

    HttpClient::RequestOptions to;
    // With toFile set the body is written to that path, and Received() still counts the bytes
    // although Bytes() stays empty.
    to.toFile = dir / "video.part";
    auto r = client.Get(server.Url("/video"), to);
    ASSERT_TRUE(r->Wait(kWait));
    ASSERT_TRUE(r->Succeeded()) << r->ErrorText();
    EXPECT_TRUE(r->Bytes().empty()) << "a streamed body is never held in memory";
    EXPECT_EQ(r->Received(), big.size());
    EXPECT_EQ(ReadText(to.toFile), big);

    // The file exists now: a second request never writes over it.
    auto again = client.Get(server.Url("/video"), to);
    ASSERT_TRUE(again->Wait(kWait));
    // A target that already exists makes the request fail as a network error, and the old content
    // must come through whole.
    EXPECT_TRUE(again->NetworkError());
    EXPECT_EQ(ReadText(to.toFile), big);

    // Two different failures: /missing is answered with an HTTP error, while /huge passes the
    // request's own limit of 100000 bytes. Both use the same file name, so a file left by the
    // first would also be in the way of the second.
    for (const char* path : {"/missing", "/huge"}) {
        SCOPED_TRACE(path);
        HttpClient::RequestOptions failing;
        failing.toFile = dir / "failing.part";
        failing.maxBytes = 100000;
        auto f = client.Get(server.Url(path), failing);
        ASSERT_TRUE(f->Wait(kWait));
        EXPECT_FALSE(f->Succeeded());
        EXPECT_FALSE(std::filesystem::exists(failing.toFile));
    }
}

TEST(HttpClient, OnlyAFewTransfersRunAndAFullQueueRefusesAtOnce) {
    TestHttpServer server;
    server.Route("/hang", TestHttpServer::Response::Misbehave(Behaviour::Hang));
    HttpClient::Options o;
    o.maxParallel = 1;
    // The running transfer counts towards this as well: one on the wire and two waiting make
    // three, so the fourth request is refused.
    o.maxQueued = 3;
    HttpClient client(o);
    std::vector<std::shared_ptr<lq::HttpRequest>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(client.Get(server.Url("/hang")));
    auto refused = client.Get(server.Url("/hang"));
    // Checked without Wait, since a refusal has to be settled by the time Get returns.
    EXPECT_TRUE(refused->Done());
    EXPECT_NE(refused->ErrorText().find("too many"), std::string::npos) << refused->ErrorText();
    // Only one went on the wire: the server sees one connection.
    for (int i = 0; i < 200 && server.Requests() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above waits up to 200 × 5 ms, one second, for the first connection. This extra
    // pause gives a second one, which must not come, time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Requests(), 1);
    held[0]->Cancel();
    ASSERT_TRUE(held[0]->Wait(kWait));
    EXPECT_EQ(held[0]->ErrorText(), "cancelled");
    // Cancelling left two requests, so this one is the third and fits again.
    auto after = client.Get(server.Url("/hang"));
    EXPECT_FALSE(after->Done()) << "a cancelled request frees its place";
}

TEST(HttpClient, ClosingWithTransfersStuckOnSlowServersTakesUnderASecond) {
    TestHttpServer server;
    server.Route("/trickle",
                 TestHttpServer::Response::Misbehave(Behaviour::Trickle, std::string(100000, 'x')));
    server.Route("/hang", TestHttpServer::Response::Misbehave(Behaviour::Hang));
    std::vector<std::shared_ptr<lq::HttpRequest>> requests;
    // Held by pointer so that the destructor can be run inside the timed call below.
    auto client = std::make_unique<HttpClient>();
    for (const char* path : {"/trickle", "/hang", "/trickle", "/hang", "/hang", "/hang"})
        requests.push_back(client->Get(server.Url(path)));
    // Six requests were made but this waits for just four to reach the server, so closing may meet
    // both running and waiting ones; either kind must end as "cancelled".
    for (int i = 0; i < 200 && server.Requests() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LT(Seconds([&] { client.reset(); }), 1.0);
    for (auto& r : requests) {
        EXPECT_TRUE(r->Done());
        EXPECT_EQ(r->ErrorText(), "cancelled");
    }
}

} // namespace
