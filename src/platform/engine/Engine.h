#pragma once
#include <chrono>
#include <functional>

namespace lq {

class Scene;
class Window;

/// The program's frame. Every way of running the game (the window, the headless driver, the level
/// checker, test harnesses, the browser's main loop) advances it through `Tick`, so they all run
/// the same frame in the same order:
///
///  1. clock: the scene's real time is the wall clock, or the sum of the steps headless (so every
///     headless run repeats exactly);
///  2. services: the ad network advances, its callbacks and other main-thread work run;
///  3. input: the window's events are pumped into Input, then `feedInput` (a script) runs;
///  4. the scene's step: starts, fixed steps, updates, routines, tweens, late updates, drawing
///     when this frame draws (see `drawEveryFrame`), end-of-frame routines, destroys;
///  5. input reset: the went-down and went-up flags of this frame clear.
///
/// Input fed between two ticks (ScriptedInput) is therefore seen by exactly one frame's updates.
/// Tick never sleeps or blocks: pacing to a frame rate is FramePacer's job. Main thread only.
class Engine {
  public:
    /// `window` may be null (no events to pump); neither is owned.
    explicit Engine(Scene* scene = nullptr, Window* window = nullptr)
        : scene_(scene), window_(window), start_(std::chrono::steady_clock::now()) {}

    /// Runs one frame of `dt` game seconds.
    void Tick(float dt);
    /// Runs `n` frames of `dt` seconds each.
    void Ticks(int n, float dt);

    void SetScene(Scene* scene) { scene_ = scene; }
    Scene* scene() const { return scene_; }
    void SetWindow(Window* window) { window_ = window; }
    Window* window() const { return window_; }

    /// Headless runs have no wall clock: Time::realtimeSinceStartup() advances by each step.
    bool headlessClock = false;
    /// Draw every frame (a window); when false (headless runs), a frame draws only after
    /// RequestDraw or when a picture of it is read (see RenderSystem), at the speed of the logic.
    bool drawEveryFrame = true;
    /// The next frame draws even when `drawEveryFrame` is off (a picture is wanted).
    void RequestDraw() { drawRequested_ = true; }
    /// Whether the last Tick drew.
    bool drewLastFrame() const { return drewLastFrame_; }
    /// Step 3 of the frame, after the window's events: scripted input feeds the pointer here.
    std::function<void()> feedInput;
    /// The game is in the background: a frame only pumps the window's events (so the game notices
    /// it is back); game time, services and the scene stand still, nothing is drawn.
    bool paused = false;
    /// Frames run by this engine.
    long long frames() const { return frames_; }

  private:
    Scene* scene_ = nullptr;
    Window* window_ = nullptr;
    bool drawRequested_ = false;
    bool drewLastFrame_ = false;
    long long frames_ = 0;
    double realtime_ = 0;
    std::chrono::steady_clock::time_point start_;
};

/// Paces a windowed loop to the current scene's Time::targetFrameRate() (60 when unset): the one
/// place the program waits between frames. The browser's main loop does not use it (the page
/// paces itself).
class FramePacer {
  public:
    FramePacer();
    /// Starts a frame: the seconds since the previous one, held between 1/240 s and 0.1 s so a
    /// stall (a dragged window, a debugger) does not fast-forward the game.
    float BeginFrame();
    /// Sleeps until the frame's slot at the target rate is over.
    void WaitForNextFrame() const;

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_, frameStart_;
};

} // namespace lq
