/*
 * Checks two ways to run a callback later: a routine that lives on a host component and dies with
 * it, and a tween that belongs to no component. The fixture moves a scene in fixed steps of 1/60 s
 * and counts the calls, so a test can name the exact frame on which a callback has to run. Both
 * kinds fire on the first frame at or after their time, and both accept an empty callback.
 */
#include <gtest/gtest.h>

#include "gamecore/TaskUtil.h"
#include "gamecore/Utility.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace lq;

namespace {

// An empty component is enough, since the delays need it only as an owner for their routines.
struct HostComponent : Component {};

class Delays : public ::testing::Test {
  protected:
    void SetUp() override {
        hostObject = new GameObject("host");
        host = hostObject->AddComponent<HostComponent>();
        scene.Step(1 / 60.f);
    }
    Scene scene;
    GameObject* hostObject = nullptr;
    HostComponent* host = nullptr;
    int calls = 0;
    Callback count = [this] { ++calls; };
};

} // namespace

TEST_F(Delays, TaskDelayRunsOnFirstFrameAtOrAfterItsTime) {
    RoutineHandle h = TaskUtil::Delay(host, count, 0.5f);
    EXPECT_TRUE(h);
    // 29 frames are about 0.483 s; the 30th reaches 0.5 s.
    scene.Frames(29);
    EXPECT_EQ(calls, 0);
    scene.Step(1 / 60.f);
    EXPECT_EQ(calls, 1);
    scene.Advance(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(Delays, TaskDelayDiesWhenItsHostIsDeactivatedOrDestroyed) {
    TaskUtil::Delay(host, count, 0.5f);
    scene.Advance(0.2f);
    hostObject->SetActive(false);
    // No frame runs between switching off and on, so it is the deactivation itself that ends the
    // routine.
    hostObject->SetActive(true); // coming back does not revive it
    scene.Advance(1.0f);
    EXPECT_EQ(calls, 0);

    TaskUtil::Delay(host, count, 0.5f);
    scene.Advance(0.2f);
    Scene::Destroy(hostObject);
    scene.Advance(1.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(Delays, TaskDelayEdgeCases) {
    // An empty action only waits.
    EXPECT_TRUE(TaskUtil::Delay(host, nullptr, 0.1f));
    scene.Advance(0.2f);
    EXPECT_EQ(scene.RoutineCount(), 0u);

    // No host, or an inactive one, starts nothing.
    EXPECT_FALSE(TaskUtil::Delay(nullptr, count, 0.1f));
    hostObject->SetActive(false);
    EXPECT_FALSE(TaskUtil::Delay(host, count, 0.1f));
    hostObject->SetActive(true);

    // The routine alone does nothing until a component starts it.
    { Routine r = TaskUtil::IEDelay(0, count); }
    host->StartCoroutine(TaskUtil::IEDelay(0.1f, count));
    scene.Advance(0.5f);
    // Just one call: the refused delays and the routine that was dropped unstarted would each have
    // added another.
    EXPECT_EQ(calls, 1);
}

TEST_F(Delays, TweenDelayIsNeverInsideTheCallAndOutlivesItsCaller) {
    Utility::Delay(count, 0);
    // Even a delay of zero waits for the next step, so a caller can finish its own work first.
    EXPECT_EQ(calls, 0);
    scene.Step(1 / 60.f);
    EXPECT_EQ(calls, 1);

    // Belongs to no component: the caller's object going away changes nothing.
    TweenRef t = Utility::Delay(count, 0.5f);
    Scene::Destroy(hostObject);
    scene.Frames(29);
    EXPECT_EQ(calls, 1);
    scene.Step(1 / 60.f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(t.IsActive());

    // An empty callback is only a clock.
    Utility::Delay(nullptr, 0);
    scene.Step(1 / 60.f);
    EXPECT_EQ(calls, 2);
}

TEST_F(Delays, SameTimeDelaysFireInTheSameFrame) {
    int64_t a = -1, b = -1, c = -1;
    TaskUtil::Delay(
        host, [&] { a = Time::frameCount(); }, 0.3f);
    TaskUtil::Delay(
        host, [&] { b = Time::frameCount(); }, 0.3f);
    Utility::Delay([&] { c = Time::frameCount(); }, 0.3f);
    scene.Advance(0.5f);
    // Without this check the comparisons below would also pass if no callback had run, with all
    // three still at -1.
    EXPECT_NE(a, -1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}
