// The whole program against remote-configuration servers that never finish: it still exits within
// a second of its script's end, as it does against a server that answers.
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using lqtest::TestHttpServer;

struct Outcome {
    int status = -1;
    double seconds = 0; ///< from the state line the script prints last to the process's end
};

// Plays a short script headless with the remote configuration at `url`.
Outcome PlayAgainst(const std::string& url, const std::string& dir, int frames = 120) {
    const std::string script = dir + "/quit.lqs";
    std::ofstream(script) << "frames " << frames << "\nstate\n";
    std::vector<std::string> args = {std::string(LQ_BINARY_DIR) + "/larkenquest",
                                     "--headless",
                                     "--data-dir",
                                     dir + "/data",
                                     "--fresh",
                                     "--set",
                                     "remoteconfig.url=" + url,
                                     "--script",
                                     script};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Outcome run;
    pid_t pid = 0;
    // Under the sanitizers, leaks at exit are the scenario tests' business; this one times the exit.
    std::vector<std::string> env;
    bool asan = false;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
        if (env.back().rfind("ASAN_OPTIONS=", 0) == 0) env.back() += ":detect_leaks=0", asan = true;
    }
    if (!asan) env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    // The script's last line prints the state; the clock starts with the last output.
    auto last = std::chrono::steady_clock::now();
    char buf[4096];
    while (::read(out[0], buf, sizeof buf) > 0)
        last = std::chrono::steady_clock::now();
    ::close(out[0]);
    ::waitpid(pid, &run.status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - last).count();
    return run;
}

TEST(ProgramExit, SlowAndSilentServersDoNotHoldTheExit) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lq-exit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestHttpServer server;
    server.Route("/config.json", {200, R"({"adduration": "30"})"});
    server.Route("/trickle.json", TestHttpServer::Response::Misbehave(TestHttpServer::Behaviour::Trickle,
                                                                      std::string(100000, ' ')));
    server.Route("/hang.json", TestHttpServer::Response::Misbehave(TestHttpServer::Behaviour::Hang));

    const Outcome answered = PlayAgainst(server.Url("/config.json"), pattern);
    ASSERT_TRUE(WIFEXITED(answered.status) && WEXITSTATUS(answered.status) == 0) << answered.status;
    for (const char* path : {"/trickle.json", "/hang.json"}) {
        SCOPED_TRACE(path);
        // The script is short: on a busy machine it may end before the request is even made. Such
        // a run says nothing, so it is played again (a few times at most).
        bool asked = false;
        for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
            const int before = server.Requests();
            const Outcome slow = PlayAgainst(server.Url(path), pattern);
            EXPECT_TRUE(WIFEXITED(slow.status) && WEXITSTATUS(slow.status) == 0) << slow.status;
            EXPECT_LT(slow.seconds, 1.0) << "against an answering server: " << answered.seconds << " s";
            asked = server.Requests() > before;
        }
        EXPECT_TRUE(asked) << "the program never reached the server before its script ended";
    }
    std::filesystem::remove_all(pattern);
}

// Promotion videos that trickle or never come are still downloading when the script ends.
TEST(ProgramExit, VideoDownloadsFromSlowServersDoNotHoldTheExit) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lq-exit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    TestHttpServer server;
    server.Route("/trickle.mp4", TestHttpServer::Response::Misbehave(TestHttpServer::Behaviour::Trickle,
                                                                     std::string(100000, 'x')));
    server.Route("/hang.mp4", TestHttpServer::Response::Misbehave(TestHttpServer::Behaviour::Hang));
    const std::string catalogue = "1-" + server.Url("/trickle.mp4") + "-https://g.example/1-One;2-" +
                                  server.Url("/hang.mp4") + "-https://g.example/2-Two";
    server.Route("/config.json", {200, R"({"adduration": "30", "ad_inhouse": ")" + catalogue + "\"}"});
    // The configuration, then both videos: three requests before the script's end, or the run says
    // nothing and is played again (a few times at most).
    bool asked = false;
    for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
        const int before = server.Requests();
        const Outcome slow = PlayAgainst(server.Url("/config.json"), pattern, 12000);
        EXPECT_TRUE(WIFEXITED(slow.status) && WEXITSTATUS(slow.status) == 0) << slow.status;
        EXPECT_LT(slow.seconds, 1.0);
        asked = server.Requests() >= before + 3;
    }
    EXPECT_TRUE(asked) << "the program never asked for both videos before its script ended";
    std::filesystem::remove_all(pattern);
}

} // namespace
