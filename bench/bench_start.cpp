// Start-up of the whole program, measured from outside: the headless game from exec to the first
// frames of level 1, against the smallest SDL2 program that loads one SVG and draws one frame, run
// the same number of times in the same run. With a DISPLAY the windowed starts are measured too,
// in a 540×960 window each.
// Prints medians of wall time, CPU time and peak RSS, and their ratios to the baseline and budgets.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
    double wall = 0, cpu = 0, rssMb = 0;
    bool ok = false;
};

Run Once(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Quiet children: the numbers are what matters here.
        if (std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "w", stderr)) {
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.cpu =
        double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.rssMb = ru.ru_maxrss / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

Run Median(const std::vector<std::string>& args, int times) {
    std::vector<Run> runs;
    Once(args); // warm the page cache and the data folder
    for (int i = 0; i < times; ++i)
        runs.push_back(Once(args));
    auto med = [&](double Run::*f) {
        std::vector<double> v;
        for (auto& r : runs)
            v.push_back(r.*f);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Run m;
    m.wall = med(&Run::wall);
    m.cpu = med(&Run::cpu);
    m.rssMb = med(&Run::rssMb);
    m.ok = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ok; });
    return m;
}

void Report(const char* what, const Run& game, const Run& base, const char* budget) {
    std::printf(
        "%-9s game %.3f s wall, %.3f s CPU, %.1f MB | minimal SDL2 %.3f s wall, %.3f s CPU, %.1f MB | "
        "ratio %.2f (budget %s), CPU ratio %.2f%s\n",
        what, game.wall, game.cpu, game.rssMb, base.wall, base.cpu, base.rssMb, game.wall / base.wall, budget,
        base.cpu > 0 ? game.cpu / base.cpu : 0.0, game.ok && base.ok ? "" : "  [a run failed]");
}

} // namespace

int main(int argc, char** argv) {
    int times = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    namespace fs = std::filesystem;
    fs::path work = fs::temp_directory_path() / "lq-bench-start";
    fs::create_directories(work);
    std::string script = (work / "first-frames.lqs").string();
    std::ofstream(script) << "frames 2\n";
    std::string data = (work / "data").string();
    std::string svg = std::string(LQ_RESOURCE_DIR) + "/sprites/common/cake.svg";
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string video = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Run game = Median({LQ_GAME_BIN, "--headless", "--data-dir", data, "--script", script}, times);
    Run base = Median({LQ_MINIMAL_BIN, "--headless", svg}, times);
    Report("headless", game, base, "≤ 0.15 s and ≤ 3×");
    std::printf("headless peak RSS %.1f MB (budget 60 MB: ratio %.2f), minimal SDL2 %.1f MB\n", game.rssMb,
                game.rssMb / 60.0, base.rssMb);

    if (getenv("DISPLAY")) {
        if (video.empty() || video == "dummy")
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", video.c_str(), 1);
        // The same 540×960 window for both. The game picks its renderer as it would for a player
        // (on a machine without a graphics device, SDL's software renderer); the baseline takes
        // SDL's default (OpenGL, wherever it comes from). The game on OpenGL is shown beside.
        const std::vector<std::string> window = {LQ_GAME_BIN, "--data-dir",          data, "--size",
                                                 "540x960",   "--quit-after-frames", "2"};
        Run win = Median(window, times);
        Run winBase = Median({LQ_MINIMAL_BIN, svg}, times);
        std::vector<std::string> gl = window;
        gl.insert(gl.end(), {"--set", "render.driver=accelerated"});
        Run winGl = Median(gl, times);
        Report("window", win, winBase, "≤ 1.5×");
        Report("window GL", winGl, winBase, "none, OpenGL forced");
    } else {
        std::printf("window    (no DISPLAY: run under xvfb-run for the windowed start)\n");
    }
    return 0;
}
