/*
 * Checks how a finished request reports its outcome: success, an HTTP error status, or a network
 * error with status 0. Each test starts a request with Get, then reads the results from the shared
 * handle, which stays usable after the client is gone. Most tests talk to a TestHttpServer on
 * loopback and call Wait first, since the transfer runs on another thread. Where a test has both,
 * the server is declared before the client, so the client is destroyed first and the server
 * outlives its requests.
 */
#include "platform/net/HttpClient.h"
#include "net/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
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
    // The two error flags exclude each other. An answer with a status of 404 or 500 is an HTTP
    // error and keeps that status; a refused connection or an unsupported scheme has no answer, so
    // its status is 0.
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
        // rfind with start position 0 is a prefix test: it yields 0 only when the text begins with
        // errorStart.
        EXPECT_EQ(r->ErrorText().rfind(c.errorStart, 0), 0u) << r->ErrorText();
        EXPECT_TRUE(r->Bytes().empty()) << "an error page must never pass for a downloaded file";
    }
}

TEST(HttpClient, RequestsRunSideBySideAndCompleteOffTheCallingThread) {
    TestHttpServer server;
    server.Route("/v", {200, "video", "video/mp4"});
    HttpClient client;
    std::atomic<int> done{0};
    std::atomic<bool> onCaller{false};
    auto caller = std::this_thread::get_id();
    std::vector<std::shared_ptr<lq::HttpRequest>> requests;
    // The server answers one connection at a time, so the other requests wait in its listen queue
    // of 16, which has room for all eight.
    for (int i = 0; i < 8; ++i)
        requests.push_back(client.Get(server.Url("/v"), [&](lq::HttpRequest& r) {
            if (std::this_thread::get_id() == caller) onCaller = true;
            // Callbacks may run on several threads at once, hence the atomic counter.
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
    // The 5000-byte body exceeds this limit, so the request fails even though the server sent
    // status 200, and no partial body is kept.
    o.maxBytes = 1000;
    HttpClient client(o);
    auto r = client.Get(server.Url("/big"));
    ASSERT_TRUE(r->Wait(kWait));
    EXPECT_TRUE(r->NetworkError());
    EXPECT_NE(r->ErrorText().find("larger than"), std::string::npos);
    EXPECT_TRUE(r->Bytes().empty());
}

TEST(HttpClient, DestroyingTheClientEndsPendingRequests) {
    // Declared outside the block so that the handle outlives the client.
    std::shared_ptr<lq::HttpRequest> r;
    {
        HttpClient client;
        // A listener that never accepts: the connection is made, no answer ever comes.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        r = client.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/slow");
        EXPECT_FALSE(r->Done());
        // client goes out of scope here while the server never answers
        ::close(fd);
    }
    // There is no Wait here: the client's destructor must have finished the request before it
    // returned.
    ASSERT_TRUE(r->Done());
    EXPECT_TRUE(r->NetworkError());
}

} // namespace
