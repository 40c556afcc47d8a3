#pragma once
// A headless scene stepped through the program's frame (Engine::Tick), with the engine's stored
// and remote state cleared, a log capture and a scratch folder.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/net/OpenURL.h"
#include "platform/services/MainThreadDispatcher.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Settings.h"

namespace lqtest {

constexpr float kDt = 1.0f / 60.0f;

/// Keeps every log line (any thread). The lines live in shared state the sink holds on to: Log
/// calls sinks outside its lock, so one may still be running after RemoveSink returns.
class LogCapture {
  public:
    LogCapture() : state_(std::make_shared<State>()) {
        id_ = lq::Log::AddSink([state = state_](lq::Log::Level level, std::string_view line) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back({level, std::string(line)});
        });
    }
    ~LogCapture() { lq::Log::RemoveSink(id_); }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(state_->mutex);
        std::vector<std::string> out;
        for (auto& l : state_->lines)
            out.push_back(l.second);
        return out;
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(state_->mutex);
        std::vector<std::string> out;
        for (auto& l : state_->lines)
            if (l.first == lq::Log::Level::Error) out.push_back(l.second);
        return out;
    }
    bool Has(const std::string& line) const {
        for (auto& l : Lines())
            if (l == line) return true;
        return false;
    }
    bool Contains(const std::string& part) const {
        for (auto& l : Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : Lines())
            n += l == line;
        return n;
    }
    void Clear() {
        std::lock_guard lock(state_->mutex);
        state_->lines.clear();
    }

  private:
    struct State {
        std::mutex mutex;
        std::vector<std::pair<lq::Log::Level, std::string>> lines;
    };
    std::shared_ptr<State> state_;
    int id_ = 0;
};

/// A fresh folder under the temp folder, removed with its contents afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lq-svc-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

/// A fresh scene on a headless clock; settings, stored preferences, main-thread queue and opened
/// links start empty.
class FrameTest : public ::testing::Test {
  protected:
    FrameTest() {
        lq::Settings::Clear();
        lq::Settings::Set("url.open", "false"); // record opened links, never start a browser
        lq::PlayerPrefs::DeleteAll();
        lq::MainThreadDispatcher::Clear();
        lq::ResetOpenedURLs();
        scene = std::make_unique<lq::Scene>();
        engine.headlessClock = true;
    }
    ~FrameTest() override {
        scene.reset();
        lq::MainThreadDispatcher::Clear();
    }

    /// Program frames (Engine::Tick): the services (ad clock, its event thread, main-thread
    /// continuations), the input fed since the last frame, then the scene.
    void Step(int frames = 1) {
        engine.SetScene(scene.get());
        engine.Ticks(frames, kDt);
    }
    /// Steps until game time has reached `t` seconds.
    void AdvanceTo(double t) {
        while (lq::Time::timeAsDouble() + 1e-9 < t)
            Step();
    }
    /// Steps frames while `done` is false, for work that waits on another thread's I/O (a
    /// loopback HTTP answer). Not a timing rule: the bound only keeps a broken test from hanging.
    bool StepUntilIo(const std::function<bool()>& done, double wallSeconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<lq::Scene> scene;
    lq::Engine engine;
};

} // namespace lqtest
