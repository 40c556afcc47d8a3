// Frame times of the game while the outside world misbehaves: a remote-configuration server or the
// promotion videos' server that fails, resets, trickles, hangs, sends an endless body, nests its JSON
// too deep, redirects to a local file or serves a playlist or a web page, a progress file another
// program holds locked, and a disk with no room left. The solver bot plays level 1 headless to its
// win popup (the win is saved, the promotion catalogue read), each frame paced at 60 Hz as on a
// display, and every frame's time on the main thread is measured. Prints,
// per case, the mean, the 99th percentile and the slowest frame as ratios to the 16.67 ms budget,
// and the mean against the same game with a server that answers, measured in the same run.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/Settings.h"
#include "support/TestHttpServer.h"

using namespace lq;
using lqtest::TestHttpServer;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

enum class Store { Fine, Locked, Full };

struct Case {
    const char* name;
    TestHttpServer::Response config; ///< what the remote configuration address answers
    TestHttpServer::Response videos; ///< what every promotion video address answers
    Store store = Store::Fine;
};

struct Figures {
    size_t frames = 0, overBudget = 0;
    double mean = 0, p99 = 0, worst = 0;
    int errors = 0;         ///< error lines logged during the case
    std::string firstError; ///< the first of them
};

// A catalogue of four promoted games whose videos all come from `server`.
std::string ConfigWithCatalogue(const TestHttpServer& server) {
    std::string catalogue;
    for (int id = 1; id <= 4; ++id)
        catalogue += std::to_string(id) + "-" + server.Url("/video" + std::to_string(id) + ".mp4") +
                     "-https://example.org/game" + std::to_string(id) + "-Game " + std::to_string(id) + ";";
    return R"({"adduration": "30", "ad_inhouse": ")" + catalogue + "\"}";
}

Figures Play(const Case& c, const std::string& dataDir) {
    TestHttpServer server;
    TestHttpServer::Response config = c.config;
    if (config.behaviour == TestHttpServer::Behaviour::Answer && config.body.empty())
        config.body = ConfigWithCatalogue(server);
    server.Route("/config.json", config);
    for (int id = 1; id <= 4; ++id)
        server.Route("/video" + std::to_string(id) + ".mp4", c.videos);
    Settings::Set("remoteconfig.url", server.Url("/config.json"));

    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    sqlite3* holder = nullptr;
    if (c.store == Store::Locked) {
        // Another program holds the progress file for the whole run.
        {
            KeyValueStore seed;
            seed.Open(dataDir + "/progress.db");
            seed.SetInt(SectionSettings::LastLevelKey, 1);
        }
        sqlite3_open((dataDir + "/progress.db").c_str(), &holder);
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }

    Figures f;
    const int sink = Log::AddSink([&f](Log::Level level, std::string_view line) {
        if (level != Log::Level::Error) return;
        if (f.errors++ == 0) f.firstError = std::string(line.substr(0, 110));
    });
    Options o;
    o.headless = true;
    o.dataDir = dataDir;
    {
        GameHost host(o);
        host.PrepareProgress(1); // straight into level 1
        if (!host.Start()) {
            std::fprintf(stderr, "%s: the game did not start\n", c.name);
            std::exit(1);
        }
        rlimit unlimited{}, cap{};
        getrlimit(RLIMIT_FSIZE, &unlimited);
        if (c.store == Store::Full) {
            // From here on no file may grow: every write that needs room fails as on a full disk.
            cap = {0, unlimited.rlim_max};
            setrlimit(RLIMIT_FSIZE, &cap);
        }
        std::vector<double> ms;
        std::ostringstream out;
        Driver driver(host, out);
        auto next = std::chrono::steady_clock::now(), start = next;
        driver.onFrame = [&] {
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            start = std::chrono::steady_clock::now();
            return true;
        };
        if (driver.RunText("frames 5\nsolve\nwait 2\n", c.name) != 0) {
            std::fprintf(stderr, "%s: the bot did not win level 1\n%s", c.name, out.str().c_str());
            std::exit(1);
        }
        if (c.store == Store::Full) setrlimit(RLIMIT_FSIZE, &unlimited);
        f.frames = ms.size();
        for (double m : ms) {
            f.mean += m / double(ms.size());
            f.overBudget += m > kBudgetMs;
        }
        std::sort(ms.begin(), ms.end());
        f.p99 = ms[ms.size() * 99 / 100];
        f.worst = ms.back();
    }
    Log::RemoveSink(sink);
    if (holder) {
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    }
    return f;
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::signal(SIGXFSZ, SIG_IGN); // a write past the file-size cap fails instead of ending the run
    Log::SetQuiet(true);
    using B = TestHttpServer::Behaviour;
    using R = TestHttpServer::Response;
    const R answer{};
    const R missing{404, "not here", "text/plain"};
    const Case cases[] = {
        {"answering server", answer, missing},
        {"config 404", missing, missing},
        {"config 500", R{500, "oops", "text/plain"}, missing},
        {"config resets", R::Misbehave(B::Reset), missing},
        {"config deep JSON", R{200, "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
         missing},
        {"config to file://", R::Redirect("file:///etc/hostname"), missing},
        {"config web page", R{200, "<html>Welcome</html>", "text/html"}, missing},
        {"config trickles", R::Misbehave(B::Trickle, std::string(100000, ' ') + "{}"), missing},
        {"config hangs", R::Misbehave(B::Hang), missing},
        {"config endless body", R::Endless(1ull << 30), missing},
        {"videos trickle", answer, R::Misbehave(B::Trickle, std::string(100000, 'x'))},
        {"videos hang", answer, R::Misbehave(B::Hang)},
        {"videos endless body", answer, R::Endless(1ull << 30)},
        {"videos 500", answer, R{500, "oops", "text/plain"}},
        {"videos reset", answer, R::Misbehave(B::Reset)},
        {"videos playlist", answer,
         R{200, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n/etc/hostname\n#EXT-X-ENDLIST\n",
           "application/vnd.apple.mpegurl"}},
        {"videos to file://", answer, R::Redirect("file:///etc/hostname")},
        {"videos web page", answer, R{200, "<html><body>Welcome!</body></html>", "text/html"}},
        {"store locked", answer, missing, Store::Locked},
        {"disk full", answer, missing, Store::Full},
    };
    const std::string dataDir = "/tmp/lq-bench-faults-" + std::to_string(getpid());
    double baseline = 0;
    std::printf("Level 1 won by the bot, frames paced at 60 Hz; main-thread time a frame against the "
                "16.67 ms budget\n");
    for (const Case& c : cases) {
        Figures f = Play(c, dataDir);
        if (baseline == 0) baseline = f.mean;
        std::printf("%-20s %zu frames: mean %.2f ms (%.3f of the budget, %.2fx the answering server), "
                    "p99 %.2f ms (%.3f), slowest %.2f ms (%.3f), %zu over the budget; %d error lines%s%s\n",
                    c.name, f.frames, f.mean, f.mean / kBudgetMs, f.mean / baseline, f.p99, f.p99 / kBudgetMs,
                    f.worst, f.worst / kBudgetMs, f.overBudget, f.errors, f.errors ? ", first: " : "",
                    f.firstError.c_str());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dataDir);
    return 0;
}
