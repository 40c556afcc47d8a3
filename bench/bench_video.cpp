// What a playing promotion video costs the game's frame: the main thread's share of each frame
// while the player decodes on its own thread, against the same player waiting for every frame (as
// decoding in the frame did), for the largest video the decoder accepts, against the 16.67 ms
// frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/VideoPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "support/TestVideo.h"

using namespace lq;

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

const std::string& BigVideo() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "lq-bench-video-1920x1080.mp4").string();
        if (!std::filesystem::exists(p) && !lqtest::WriteColourVideo(p, 1920, 1080).empty()) p.clear();
        return p;
    }();
    return path;
}

void PlayFrames(benchmark::State& state, bool wait) {
    if (BigVideo().empty()) {
        state.SkipWithError("cannot write the test video");
        return;
    }
    VideoPlayer::SetWaitForFrames(wait);
    Scene scene;
    auto* player = (new GameObject("Video"))->AddComponent<VideoPlayer>();
    player->url = BigVideo();
    player->isLooping = true;
    player->targetTexture = std::make_shared<Texture>(270, 480);
    scene.Step(1.0f / 60, false);
    player->Play();
    // Frames at the pace of a window (the decoding thread needs the time between them); only the
    // main thread's part of each frame is counted.
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Step(1.0f / 60, false);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    state.counters["frames_shown"] = double(player->frameVersion());
    VideoPlayer::SetWaitForFrames(false);
}

void BM_VideoFrameWaitingForEachFrame(benchmark::State& state) {
    PlayFrames(state, true);
}

void BM_VideoFrameDecodedBeside(benchmark::State& state) {
    PlayFrames(state, false);
}

} // namespace

BENCHMARK(BM_VideoFrameWaitingForEachFrame)->Unit(benchmark::kMillisecond)->Iterations(120)->UseManualTime();
BENCHMARK(BM_VideoFrameDecodedBeside)->Unit(benchmark::kMillisecond)->Iterations(120)->UseManualTime();

// Prints the ratios once both cases have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        double waiting = 0, beside = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                const double ms = r.GetAdjustedRealTime(); // in the case's unit, ms
                if (r.benchmark_name().find("Waiting") != std::string::npos) waiting = ms;
                if (r.benchmark_name().find("Beside") != std::string::npos) beside = ms;
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.waiting > 0 && reporter.beside > 0)
        std::printf("1920x1080 video: %.2f ms a frame on the main thread (budget 16.67 ms: %.3f of it); "
                    "waiting for each frame: %.2f ms (%.1fx)\n",
                    reporter.beside, reporter.beside / kBudgetMs, reporter.waiting,
                    reporter.waiting / reporter.beside);
    benchmark::Shutdown();
    return 0;
}
