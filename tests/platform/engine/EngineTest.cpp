// The program's frame: one order whichever program runs it, a paused frame that only listens to the
// window, drawing on demand, and a headless clock made of the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/MainThreadDispatcher.h"

namespace lq {
namespace {

using Lines = std::vector<std::string>;
// Shared by the probes and the posted jobs, so the order of its entries is the order of the steps
// in a frame.
Lines g_log;

struct UpdateProbe : Component {
    void Update() override { g_log.push_back(Input::GetMouseButtonDown(0) ? "update down" : "update"); }
};

// Leaves a line whether the frame draws or not, so a skipped drawing can be told from a frame that
// never reached the scene.
struct DrawProbe : SceneSystem {
    void Render() override { g_log.push_back("render"); }
    void SkipRender() override { g_log.push_back("skip"); }
};

class EngineTest : public ::testing::Test {
  protected:
    static constexpr float kDt = 1.0f / 60.0f;

    EngineTest() {
        Input::Reset();
        MainThreadDispatcher::Clear();
        engine.headlessClock = true;
        scene.GetOrAddSystem<DrawProbe>();
        (new GameObject("probe"))->AddComponent<UpdateProbe>();
        engine.Tick(kDt); // the probe has started
        // Throws away what the set-up frame logged, so a test's expected lines begin with its own
        // first frame.
        g_log.clear();
    }
    ~EngineTest() override {
        Input::Reset();
        MainThreadDispatcher::Clear();
    }

    // Declared before the engine, which is given its address; members are destroyed in reverse
    // order, so the engine goes first.
    Scene scene;
    Engine engine{&scene};
};

TEST_F(EngineTest, AFrameRunsServicesThenInputThenTheSceneThenClearsTheEdges) {
    MainThreadDispatcher::Post([] { g_log.push_back("main-thread job"); });
    engine.feedInput = [] {
        g_log.push_back("input");
        // Pressed from within the input step, so Update in this same frame must already see the
        // down edge.
        ScriptedInput::Press(1, 1);
    };
    engine.Tick(kDt);
    engine.feedInput = nullptr;
    engine.Tick(kDt);
    EXPECT_EQ(g_log, (Lines{"main-thread job", "input", "update down", "render", "update", "render"}));
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the press is held on; only its edge was cleared";
}

TEST_F(EngineTest, APausedFrameStandsStillAndCountsItself) {
    MainThreadDispatcher::Post([] { g_log.push_back("main-thread job"); });
    engine.feedInput = [] { g_log.push_back("input"); };
    const SceneClock before = scene.clock();
    const long long frames = engine.frames();
    engine.paused = true;
    // The job posted above has to wait through these three frames without being lost: it runs
    // first in the frame after the pause.
    engine.Ticks(3, kDt);
    EXPECT_EQ(g_log, Lines{}) << "no services, input, scene or drawing while in the background";
    EXPECT_EQ(scene.clock().frameCount, before.frameCount);
    EXPECT_EQ(scene.clock().time, before.time);
    EXPECT_EQ(engine.frames(), frames + 3);
    engine.paused = false;
    engine.Tick(kDt);
    EXPECT_EQ(g_log, (Lines{"main-thread job", "input", "update", "render"}));
}

TEST_F(EngineTest, WithoutDrawingEveryFrameOnlyAnAskedForFrameDraws) {
    engine.drawEveryFrame = false;
    std::vector<bool> drew;
    for (bool ask : {false, true, false}) {
        // A request is good for one frame: the third pass does not ask, and it skips drawing
        // again.
        if (ask) engine.RequestDraw();
        engine.Tick(kDt);
        drew.push_back(engine.drewLastFrame());
    }
    EXPECT_EQ(drew, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(g_log, (Lines{"update", "skip", "update", "render", "update", "skip"}));
}

TEST_F(EngineTest, TheHeadlessClockIsTheSumOfTheStepsPausedOrNot) {
    // The set-up frame counts too: 1 + 29 steps of 1/60 s make 0.5 s of game time, and the 30
    // paused steps bring real time alone to 1.0 s.
    engine.Ticks(29, kDt);
    engine.paused = true;
    engine.Ticks(30, kDt);
    EXPECT_NEAR(scene.clock().realtime, 1.0, 1e-6) << "real time goes on in the background";
    EXPECT_NEAR(scene.clock().time, 0.5, 1e-6) << "game time does not";
}

} // namespace
} // namespace lq
