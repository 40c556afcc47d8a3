#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/render/Window.h"
#include "platform/storage/KeyValueStore.h"

namespace lq {

class SdlInputSource;

/// Everything one run of the game needs: data folder, store, settings, services, the window (or a
/// headless surface), the scene with its engine systems, and the main scene content. From Start
/// until it is destroyed its store is the one PlayerPrefs uses; the one before comes back after.
/// `Restart` tears the scene down as a crash would (nothing is saved on the way) and builds it again
/// on the same data folder.
class GameHost {
  public:
    explicit GameHost(const Options& options);
    ~GameHost();

    /// Builds the scene; false (with an error logged) when the main scene cannot be loaded.
    bool Start();
    /// Before Start: make sure `level` is unlocked and is the one the game opens (autoplay),
    /// storing the progress as the unlock-all switch does.
    void PrepareProgress(int level) { progressLevel_ = level; }
    void Restart();
    /// One frame of `dt` game seconds (Engine::Tick: services, input, the scene's frame).
    void Frame(float dt);
    /// The frame the host runs; drivers set its input feed and drawing switch.
    Engine& engine() { return engine_; }
    /// Plays in the window until it is closed, one paced Tick after another.
    int RunWindowLoop();
    /// Called after every frame (hint recording watches the level); returning false ends the loop.
    std::function<bool()> afterFrame;

    Scene* scene() const { return scene_.get(); }
    Window* window() const { return window_.get(); }
    const Options& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }
    /// The settings file the player can edit (and the window's size and mode are kept in).
    const std::string& settingsFile() const { return settingsFile_; }

    /// The window's focus and whether it is minimised, as the window reports them (or a driver
    /// pretends). Losing focus pauses the game unless the setting pause.onfocusloss is off;
    /// minimising always pauses. A pause stops game time, holds every sound, lets go of the pointer
    /// and tells every component (OnApplicationPause: the ad component passes it to the ad
    /// network); coming back resumes exactly where the game was.
    void SetFocused(bool focused);
    void SetMinimized(bool minimized);
    bool paused() const { return paused_; }
    /// F11 / Alt+Enter: full screen on or off; the mode is kept for the next start.
    void ToggleFullscreen();
    /// Keeps the window's size and mode in the settings file (window.width, window.height,
    /// window.fullscreen). A settings file that cannot be read is left as it is.
    void SaveWindowSettings();

  private:
    void BuildScene();
    void TearDownScene();
    void UpdatePause();
    Window::Options WindowOptions() const;

    Options options_;
    std::string dataDir_;
    KeyValueStore store_;
    KeyValueStore* previousStore_ = nullptr;
    bool storeInstalled_ = false;
    std::string settingsFile_;
    std::unique_ptr<Window> window_;
    Engine engine_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SdlInputSource> input_;
    bool started_ = false;
    bool focused_ = true, minimized_ = false, paused_ = false;
    int progressLevel_ = 0;
};

} // namespace lq
