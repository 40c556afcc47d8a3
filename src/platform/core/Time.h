#pragma once
#include <cstdint>

namespace lq {

/// The engine clock. All values are read on the main thread; the scene advances them once per frame.
struct Time {
    /// Seconds of the current frame (game time, scaled by nothing: the game never changes speed).
    static float deltaTime;
    /// Game seconds since the run started (sum of frame times), as of the current frame.
    static double timeAsDouble;
    static float time() { return float(timeAsDouble); }
    /// Fixed physics step in seconds (0.02).
    static float fixedDeltaTime;
    /// Real seconds since start-up (wall clock, or the fixed step headless).
    static double realtimeSinceStartup;
    static int64_t frameCount;
    /// Frames per second the program should aim for (−1: as fast as the display allows).
    static int targetFrameRate;
    /// True while the fixed steps of a frame run (deltaTime then reads fixedDeltaTime).
    static bool inFixedStep;
    static void Reset();
};

} // namespace lq
