// A press fed between two frames is seen as "went down" by exactly one frame's updates, whichever
// program runs the frame: the game host under the headless driver, the level checker, a harness.
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LevelRunner.h"
#include "app/Driver.h"
#include "app/GameHost.h"
#include "game/ShellHarness.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace lq {
namespace {

// Each update adds 0 or 1 per button edge, so a press missed by the updates leaves 0 and one
// reported in two frames gives 2. Only an exact 1 is right.
class PressCounter : public Component {
  public:
    void Update() override {
        downs += Input::GetMouseButtonDown(0);
        ups += Input::GetMouseButtonUp(0);
    }
    int downs = 0, ups = 0;
};

PressCounter* AddCounter() {
    return (new GameObject("PressCounter"))->AddComponent<PressCounter>();
}

TEST(RealFrame, GameHostUnderTheDriverSeesAPressInOneUpdate) {
    // The process id keeps test processes running at the same time out of each other's data
    // directory.
    std::string dir =
        (std::filesystem::temp_directory_path() / ("lq-realframe-host-" + std::to_string(::getpid())))
            .string();
    Options o;
    o.headless = true;
    o.fresh = true;
    o.dataDir = dir;
    {
        GameHost host(o);
        ASSERT_TRUE(host.Start());
        std::ostringstream out;
        Driver driver(host, out);
        driver.StepFrames(2);
        PressCounter* c = AddCounter();
        // One frame passes before the press, so the counter is already updating when the button
        // goes down.
        driver.StepFrames(1);
        driver.PointerDown(20, 20);
        driver.StepFrames(5);
        EXPECT_EQ(c->downs, 1);
        driver.PointerUp();
        driver.StepFrames(5);
        EXPECT_EQ(c->ups, 1);
    }
    // The host's block has ended by now, so the directory is removed after its user is gone. The
    // error_code form reports a failed removal without throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(RealFrame, LevelCheckerSeesAPressInOneUpdate) {
    LevelRunner run;
    std::vector<std::string> errors;
    ASSERT_TRUE(run.Load(1, errors)) << (errors.empty() ? "" : errors.front());
    PressCounter* c = AddCounter();
    run.Frames(2);
    run.PointerDown({0, 0});
    run.Frames(5);
    EXPECT_EQ(c->downs, 1);
    run.PointerUp();
    run.Frames(5);
    EXPECT_EQ(c->ups, 1);
}

TEST(RealFrame, ShellHarnessSeesATapInOneUpdate) {
    test::ShellHarness h;
    h.Launch();
    PressCounter* c = AddCounter();
    h.Frames(2);
    // The tap covers press and release in one call, so both edges must show up within the next
    // five frames.
    h.TapAt({20, 20});
    h.Frames(5);
    EXPECT_EQ(c->downs, 1);
    EXPECT_EQ(c->ups, 1);
}

} // namespace
} // namespace lq
