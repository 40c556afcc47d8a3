// The whole game against servers that fail it: the remote configuration or a promoted game's video
// answers 404 or 500, resets, trickles, hangs, sends an endless body, nests its JSON too deep,
// redirects to a local file or serves a playlist or a web page. In each case the bot still wins level
// 1 (the win stored), the failure is said in exactly one error line, and nothing of the broken answer
// is kept: no cached video, no unfinished download, no stored promotion record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "crosspromo/KScrossinstall.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/Log.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Settings.h"
#include "support/TestHttpServer.h"
#include "support/TestVideo.h"

namespace lq {
namespace {

using lqtest::TestHttpServer;
using B = TestHttpServer::Behaviour;
using R = TestHttpServer::Response;
namespace fs = std::filesystem;

// Makes the sample video once per process and hands out the same bytes afterwards. The process id
// in the file name keeps test processes that run side by side from writing to one file. If the
// video cannot be made the result is empty, which SetUp turns into a failure.
const std::string& VideoBytes() {
    static const std::string bytes = [] {
        const fs::path path =
            fs::temp_directory_path() / ("lq-hostile-" + std::to_string(::getpid()) + ".mp4");
        const std::string error = lqtest::WriteColourVideo(path.string());
        std::ifstream in(path, std::ios::binary);
        std::string out(std::istreambuf_iterator<char>(in), {});
        fs::remove(path);
        return error.empty() ? out : std::string();
    }();
    return bytes;
}

// What one run of Play leaves to check. The log sink fills errors while the game runs; the other
// members are filled once the run has settled.
struct Played {
    std::vector<std::string> errors;
    std::vector<std::string> kept; ///< videos, unfinished downloads and promotion records left behind
    int lastLevel = 0;
    std::string screen;
};

class HostileServers : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(VideoBytes().empty());
        // Each test its own folder: the tests run side by side.
        dataDir_ = std::string(LQ_BINARY_DIR) + "/app-data/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Low limits let the trickling and hanging cases time out well inside Play's ten-second
        // deadline, and stop an endless video early.
        Settings::Set("remoteconfig.timeout", "0.5");
        Settings::Set("crosspromo.timeout", "0.5");
        Settings::Set("crosspromo.maxbytes", "200000");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }

    // One game's catalogue entry whose video is `videoPath` on `server`.
    static std::string Config(const TestHttpServer& server, const std::string& videoPath) {
        // The catalogue entry is one string whose parts are joined by hyphens: 3, the video's URL,
        // a page link and Three.
        return R"({"adduration": "30", "ad_inhouse": "3-)" + server.Url(videoPath) +
               R"(-https://games.example/three-Three"})";
    }

    // Plays level 1 to its win against `server`, then goes on until the game has the answers it asked
    // for (`settled`) and a little past that, for a second line to show if one would.
    Played Play(const TestHttpServer& server, const std::function<bool(const Played&)>& settled) {
        // Several cases share one test's folder, so it is emptied first; otherwise a win or a
        // video from the case before could be counted for this one.
        fs::remove_all(dataDir_);
        Settings::Set("remoteconfig.url", server.Url("/config.json"));
        Played p;
        std::mutex m;
        // The sink holds p and m by reference. The lock is there because a line may be logged on
        // another thread while the loop below looks at the errors.
        const int sink = Log::AddSink([&](Log::Level level, std::string_view line) {
            std::lock_guard lock(m);
            if (level == Log::Level::Error) p.errors.emplace_back(line);
        });
        {
            Options o;
            o.headless = true;
            o.dataDir = dataDir_;
            GameHost host(o);
            host.PrepareProgress(1);
            EXPECT_TRUE(host.Start());
            std::ostringstream out;
            Driver driver(host, out);
            EXPECT_EQ(driver.RunText("frames 5\nsolve\nwait 3\n"), 0) << out.str();
            // The predicate runs with the mutex held, so it must not log anything itself: a sink
            // called on this thread would lock the same mutex again.
            auto settledNow = [&] {
                std::lock_guard lock(m);
                return settled(p);
            };
            // The deadline is in real time, as the server's answers are. Frames keep running
            // between the short sleeps so that the game can act on what has arrived.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!settledNow() && std::chrono::steady_clock::now() < deadline) {
                driver.RunText("frames 2\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(settledNow()) << "the game never had its answer";
            // Forty more frames over at least 100 ms give a repeated error time to show; without
            // them, the checks for exactly one line could pass too early.
            for (int i = 0; i < 20; ++i) {
                driver.RunText("frames 2\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Read inside this block, while the host is still alive.
            p.lastLevel = SectionSettings::LastLevel();
            p.screen = driver.State()["screen"].get<std::string>();
            // Looks at slots 0 to 7; an empty string counts as no record.
            for (int i = 0; i < 8; ++i)
                if (!PlayerPrefs::GetString("adsInfor" + std::to_string(i)).empty())
                    p.kept.push_back("adsInfor" + std::to_string(i));
        }
        // Removed only after the host is gone, so errors logged during its shutdown count too, and
        // before p is returned, because the sink writes into it.
        Log::RemoveSink(sink);
        for (auto& e : fs::recursive_directory_iterator(dataDir_)) {
            const std::string name = e.path().filename().string();
            // Searches the whole name rather than its extension, so a name with something added
            // after .mp4 is found as well. A name that holds both endings is listed once.
            if (name.find(".mp4") != std::string::npos || name.find(".tmp") != std::string::npos)
                p.kept.push_back(name);
        }
        return p;
    }

    std::string dataDir_;
};

// Gives 0 also when there is no instance, so 0 alone does not prove that a download has ended; the
// broken-video test asks for a logged error as well.
int Downloads() {
    return KScrossinstall::instance ? KScrossinstall::instance->ActiveDownloads() : 0;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines)
        out += l + "\n";
    return out;
}

// The same game with servers that answer: the video is cached and recorded, nothing is said.
TEST_F(HostileServers, AnsweringServersCacheTheVideoQuietly) {
    TestHttpServer server;
    server.Route("/config.json", {200, Config(server, "/three.mp4")});
    server.Route("/three.mp4", {200, VideoBytes(), "video/mp4"});
    // An error settles the run too, so a failure is reported at once with its text instead of
    // after the full deadline.
    Played p =
        Play(server, [](const Played& p) { return !p.errors.empty() || PlayerPrefs::HasKey("adsInfor0"); });
    EXPECT_TRUE(p.errors.empty()) << Joined(p.errors);
    EXPECT_EQ(p.lastLevel, 2);
    EXPECT_EQ(p.kept.size(), 2u) << "the video and its record";
}

TEST_F(HostileServers, ABrokenConfigurationIsOneLineAndTheGamePlaysOn) {
    struct Case {
        const char* name;
        R config;
        const char* said;
    };
    // The text in said must appear in the error line. The trickled body and the deeply nested one
    // are both well-formed JSON, so they must fail for their slowness and their depth. The web
    // page comes with status 200, so the status cannot give it away.
    const Case cases[] = {
        {"404", {404, "not here", "text/plain"}, "HTTP 404"},
        {"500", {500, "oops", "text/plain"}, "HTTP 500"},
        {"reset", R::Misbehave(B::Reset), "failed"},
        {"trickle", R::Misbehave(B::Trickle, R"({"adduration": "99"})"), "timed out"},
        {"hang", R::Misbehave(B::Hang), "timed out"},
        {"huge body", R::Endless(1ull << 30), "larger than"},
        {"deep JSON",
         {200, R"({"x": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
         "nested deeper than"},
        {"redirect to a file", R::Redirect("file:///etc/hostname"), "file"},
        {"web page", {200, "<html>Welcome</html>", "text/html"}, "config.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.Route("/config.json", c.config);
        Played p = Play(server, [](const Played& p) { return !p.errors.empty(); });
        // This check is fatal because the lines below index errors[0], which an empty list does
        // not have. A failure here also ends the test before the remaining cases.
        ASSERT_EQ(p.errors.size(), 1u) << Joined(p.errors);
        EXPECT_NE(p.errors[0].find("Remote config"), std::string::npos) << p.errors[0];
        EXPECT_NE(p.errors[0].find(c.said), std::string::npos) << p.errors[0];
        EXPECT_EQ(p.screen, "win");
        EXPECT_EQ(p.lastLevel, 2) << "the win is stored";
        EXPECT_TRUE(p.kept.empty()) << Joined(p.kept);
    }
}

TEST_F(HostileServers, ABrokenVideoIsOneLineAndNothingOfItIsKept) {
    // A well-formed playlist whose single segment is a local path: a player that accepted it would
    // open a file on this machine instead of a downloaded video.
    const std::string playlist =
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/etc/hostname\n#EXT-X-ENDLIST\n";
    struct Case {
        const char* name;
        R video;
        const char* said;
    };
    // The endless body offers 1ull << 30, or 1073741824 bytes, against the cap of 200000 set in
    // SetUp. The cut-short case serves the first third of a good video as a complete answer. Where
    // said is only the file name, the line must name the video but may give any cause.
    const Case cases[] = {
        {"404", {404, "not here", "text/plain"}, "HTTP 404"},
        {"500", {500, "oops", "text/plain"}, "HTTP 500"},
        {"reset", R::Misbehave(B::Reset), "three.mp4"},
        {"trickle", R::Misbehave(B::Trickle, VideoBytes()), "timed out"},
        {"hang", R::Misbehave(B::Hang), "timed out"},
        {"huge body", R::Endless(1ull << 30), "larger than"},
        {"playlist", {200, playlist, "application/vnd.apple.mpegurl"}, "not a playable video"},
        {"redirect to a file", R::Redirect("file:///etc/hostname"), "file"},
        {"web page", {200, "<html><body>Welcome!</body></html>", "text/html"}, "not a playable video"},
        {"cut short", {200, VideoBytes().substr(0, VideoBytes().size() / 3), "video/mp4"}, "three.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        // The configuration is sound in every case here, so the one error has to come from the
        // video.
        server.Route("/config.json", {200, Config(server, "/three.mp4")});
        server.Route("/three.mp4", c.video);
        // Waits for the downloads to end as well as for the error, so that the file of a transfer
        // still under way is not mistaken for something kept.
        Played p = Play(server, [](const Played& p) { return !p.errors.empty() && Downloads() == 0; });
        ASSERT_EQ(p.errors.size(), 1u) << Joined(p.errors);
        EXPECT_NE(p.errors[0].find("download error"), std::string::npos) << p.errors[0];
        EXPECT_NE(p.errors[0].find(c.said), std::string::npos) << p.errors[0];
        EXPECT_EQ(p.screen, "win");
        EXPECT_EQ(p.lastLevel, 2) << "the win is stored";
        EXPECT_TRUE(p.kept.empty()) << Joined(p.kept);
    }
}

} // namespace
} // namespace lq
