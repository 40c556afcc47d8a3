/*
 * Drives coroutines through a Scene frame by frame and checks when they resume, how they are
 * ordered against the other phases of a frame, and that they end with their host. The Host
 * component holds the routines, which append labels to the shared g_order list after their waits,
 * so several tests read the order of events from that one list. The fixture clears the list and
 * runs one frame before the test body, so the host has started before its routines do.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/routine/Routine.h"
#include "platform/tween/Tween.h"

using namespace lq;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> g_order;

struct Host : Component {
    std::vector<double> resumed;
    bool recordPhases = false;

    Routine Wait(float s) {
        co_await WaitSeconds(s);
        resumed.push_back(Time::timeAsDouble());
        g_order.push_back("resumed");
    }
    Routine Phases() {
        co_await NextFrame();
        g_order.push_back("routine");
        co_await EndOfFrame();
        g_order.push_back("end of frame");
    }
    Routine Child() {
        co_await WaitSeconds(0.1f);
        g_order.push_back("child done");
    }
    Routine Parent() {
        co_await Child();
        g_order.push_back("parent goes on");
    }
    void Update() override {
        if (recordPhases) g_order.push_back("Update");
    }
    void LateUpdate() override {
        if (recordPhases) g_order.push_back("LateUpdate");
    }
};

class RoutineTiming : public ::testing::Test {
  protected:
    void SetUp() override {
        g_order.clear();
        host = (new GameObject("host"))->AddComponent<Host>();
        scene.Step(1 / 60.f); // host started
    }
    Scene scene;
    Host* host = nullptr;
};

} // namespace

TEST_F(RoutineTiming, ResumesOnFirstFrameAtOrAfterItsTime) {
    double start = Time::timeAsDouble();
    host->StartCoroutine(host->Wait(0.5f));
    scene.Step(0.2f);
    scene.Step(0.2f);
    EXPECT_TRUE(host->resumed.empty());
    // The three steps bring the time to 0.2, 0.4 and 0.6 s, so the 0.5 s wait ends on the third
    // frame and records 0.6, not 0.5.
    scene.Step(0.2f);
    ASSERT_EQ(host->resumed.size(), 1u);
    EXPECT_NEAR(host->resumed[0] - start, 0.6, 1e-6);
}

TEST_F(RoutineTiming, ZeroWaitResumesInTheNextFrameNotAtOnce) {
    host->StartCoroutine(host->Wait(0));
    EXPECT_TRUE(host->resumed.empty());
    scene.Step(1 / 60.f);
    EXPECT_EQ(host->resumed.size(), 1u);
}

TEST_F(RoutineTiming, FrameOrderUpdateRoutinesTweensLateEndOfFrame) {
    host->recordPhases = true;
    host->StartCoroutine(host->Phases());
    // The length of 10 keeps the tween unfinished through the single 1/60 s frame, so its update
    // callback has a place in the order.
    Tweens::Float(nullptr, 0, 1, 10, nullptr).OnUpdate([] { g_order.push_back("tween"); });
    scene.Step(1 / 60.f);
    EXPECT_THAT(g_order, ElementsAre("Update", "routine", "tween", "LateUpdate", "end of frame"));
}

TEST_F(RoutineTiming, AwaitedRoutineRunsToItsEndFirst) {
    host->StartCoroutine(host->Parent());
    scene.Advance(0.05f);
    EXPECT_TRUE(g_order.empty());
    // 0.05 s plus 0.1 s passes the child's 0.1 s wait, and the parent's label must come after the
    // child's.
    scene.Advance(0.1f);
    EXPECT_THAT(g_order, ElementsAre("child done", "parent goes on"));
}

TEST_F(RoutineTiming, DiesWithItsHost) {
    host->StartCoroutine(host->Wait(0.5f));
    scene.Advance(0.2f);
    Scene::Destroy(host);
    // Runs to 1.2 s, well past the 0.5 s at which the wait would have ended.
    scene.Advance(1.0f);
    EXPECT_TRUE(g_order.empty());
    EXPECT_EQ(scene.RoutineCount(), 0u);
}
