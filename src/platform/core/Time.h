#pragma once
#include <cstdint>

namespace lq {

/// One scene's clock, advanced by that scene's own frames (two scenes keep separate time).
struct SceneClock {
    /// Seconds of the current frame (the fixed step while fixed steps run).
    float deltaTime = 0;
    /// Game seconds since the scene started (sum of its frame times).
    double time = 0;
    int64_t frameCount = 0;
    /// Real seconds since the program started (the wall clock, or the sum of steps headless), as
    /// the engine driving the scene last set it.
    double realtime = 0;
    bool inFixedStep = false;
    /// Frames per second the scene asks its window for (−1: unset).
    int targetFrameRate = -1;
};

/// The clock of the scene being run (Scene::Current()); every value reads 0 when there is no
/// scene. A new scene starts its own clock at zero, so nothing here is reset by hand. Main thread
/// only.
struct Time {
    /// Seconds of the current frame (game time, scaled by nothing: the game never changes speed).
    static float deltaTime();
    /// Game seconds since the scene started, as of the current frame.
    static double timeAsDouble();
    static float time() { return float(timeAsDouble()); }
    /// Fixed physics step in seconds.
    static constexpr float fixedDeltaTime = 0.02f;
    /// Real seconds since start-up (wall clock, or the fixed step headless).
    static double realtimeSinceStartup();
    static int64_t frameCount();
    /// True while the fixed steps of a frame run (deltaTime then reads fixedDeltaTime).
    static bool inFixedStep();
    /// Frames per second the current scene wants its window to aim for (−1: unset, or no scene;
    /// the pacer then aims for 60).
    static int targetFrameRate();
    /// Sets the current scene's wish; without a scene it is ignored.
    static void SetTargetFrameRate(int fps);
};

} // namespace lq
