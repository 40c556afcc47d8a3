/*
 * Steps a scene by hand and checks when and in what order components are called, when destroyed
 * objects go, when routines resume, and how transforms and clocks behave. Probe components append
 * each call to one global log, which the tests compare with the expected sequence. Objects made
 * with plain new are run by the fixture's scene without being handed to it, so a scene must exist
 * first. Many tests clear the log after building their objects, to leave out the calls made while
 * adding components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/routine/Routine.h"

using namespace lq;

namespace {
// Global, so it outlives the fixture and its scene; SetUp clears whatever an earlier test left in
// it.
std::vector<std::string> g_log;

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void Update() override { g_log.push_back(tag + ".Update"); }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

struct Early : Probe {
    Early() : Probe("early") {}
    int ExecutionOrder() const override { return -100; }
};

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    Scene scene;
};
} // namespace

TEST_F(Lifecycle, AwakeAndEnableInsideAddStartBeforeFirstUpdate) {
    auto* go = new GameObject("a");
    go->AddComponent<Probe>();
    // Both calls are made inside AddComponent, before it returns; Start waits for the next step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    scene.Step(1 / 60.f);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(Lifecycle, ExecutionOrderRunsLowerFirst) {
    (new GameObject("late"))->AddComponent<Probe>("late");
    (new GameObject("early"))->AddComponent<Early>();
    // With the wake-up calls gone, entries 0 and 1 are the two Start calls and the updates begin
    // at index 2.
    g_log.clear();
    scene.Step(1 / 60.f);
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log[2], "early.Update");
    EXPECT_EQ(g_log[3], "late.Update");
}

TEST_F(Lifecycle, InactiveObjectWakesOnActivationAndEnableRepeats) {
    auto* go = new GameObject("a");
    // Switched off before the component is added, so that adding it must not wake it.
    go->SetActive(false);
    go->AddComponent<Probe>();
    EXPECT_TRUE(g_log.empty());
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    // Awake comes once in a lifetime, OnEnable with each activation.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable"}));
}

TEST_F(Lifecycle, DeferredDestroyKeepsChildCountedUntilFrameEnds) {
    auto* parent = new GameObject("parent");
    auto* child = new GameObject("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Probe>();
    // A Ref turns false once its object is gone, so it can still be tested after the destroying
    // step, when the raw pointer may no longer be used.
    Ref<GameObject> ref(child);
    scene.Step(1 / 60.f);
    g_log.clear();
    // Destroy only marks the child: it stays counted and its Ref valid until the next step has
    // finished. DestroyImmediate, tested below, acts before it returns.
    Scene::Destroy(child);
    EXPECT_EQ(parent->transform()->childCount(), 1);
    EXPECT_TRUE(ref);
    scene.Step(1 / 60.f);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_log.back(), "p.OnDestroy");
}

TEST_F(Lifecycle, DestroyImmediateAndRefGoesNull) {
    auto* go = new GameObject("x");
    auto* p = go->AddComponent<Probe>();
    Ref<Probe> rp(p);
    Scene::DestroyImmediate(go);
    EXPECT_FALSE(rp);
    EXPECT_EQ(g_log.back(), "p.OnDestroy");
}

namespace {
struct Waiter : Component {
    // Game time at each resume, so the size also tells how far the routine has come.
    std::vector<double> times;
    Routine Run(float s) {
        co_await WaitSeconds(s);
        times.push_back(Time::timeAsDouble());
        co_await NextFrame();
        times.push_back(Time::timeAsDouble());
    }
};
} // namespace

TEST_F(Lifecycle, RoutineResumesOnFirstFrameAtOrAfterItsTime) {
    auto* w = (new GameObject("w"))->AddComponent<Waiter>();
    scene.Step(1 / 60.f); // t = 1/60
    w->StartCoroutine(w->Run(0.5f));
    // The routine starts at 1/60 and is due at 31/60. These 29 frames reach 30/60, one frame
    // short.
    scene.Frames(29);
    EXPECT_TRUE(w->times.empty());
    scene.Step(1 / 60.f); // t = 31/60 = start + 0.5
    ASSERT_EQ(w->times.size(), 1u);
    EXPECT_NEAR(w->times[0], 31 / 60.0, 1e-6);
    scene.Step(1 / 60.f);
    ASSERT_EQ(w->times.size(), 2u);
}

TEST_F(Lifecycle, DeactivatingHostStopsRoutine) {
    auto* go = new GameObject("w");
    auto* w = go->AddComponent<Waiter>();
    scene.Step(1 / 60.f);
    w->StartCoroutine(w->Run(0.5f));
    // Stops 0.2 s into a wait of 0.5 s, so the routine is still pending when its host goes
    // inactive.
    scene.Advance(0.2f);
    go->SetActive(false);
    go->SetActive(true);
    // Runs well past the due time: switching the host back on must not bring the routine back.
    scene.Advance(1.0f);
    EXPECT_TRUE(w->times.empty());
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(Lifecycle, TransformWorldAndLocal) {
    auto* a = new GameObject("a");
    auto* b = new GameObject("b");
    a->transform()->SetLocalPosition({1, 2, 0});
    a->transform()->SetLocalScale({2, 2, 1});
    a->transform()->SetLocalEulerAngles({0, 0, 90});
    // With false the child keeps its local values under the new parent; the true further down
    // keeps its place in the world instead.
    b->transform()->SetParent(a->transform(), false);
    b->transform()->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then position of the parent: (1,0,0) grows to (2,0,0), turns to
    // (0,2,0) and moves by (1,2,0) to (1,4,0).
    Vector3 p = b->transform()->position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);
    b->transform()->SetParent(nullptr, true);
    EXPECT_NEAR(b->transform()->position().y, 4, 1e-5);
    // With no parent left, the angle of 90 and the scale of 2 have to move into the child's own
    // values for it to look the same.
    EXPECT_NEAR(b->transform()->eulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(b->transform()->localScale().x, 2, 1e-5);
}

TEST_F(Lifecycle, StartFollowsScriptOrderWhateverTheCreationOrder) {
    (new GameObject("late"))->AddComponent<Probe>("late");
    (new GameObject("early"))->AddComponent<Early>();
    g_log.clear();
    scene.Step(1 / 60.f);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "early.Start");
    EXPECT_EQ(g_log[1], "late.Start");
}

namespace {
// Components with only some of the frame calls, for the per-phase lists.
struct OnlyLate : Component {
    void LateUpdate() override { g_log.push_back("late.LateUpdate"); }
};
struct OnlyFixed : Component {
    int ExecutionOrder() const override { return 5; }
    void FixedUpdate() override { g_log.push_back("fixed.FixedUpdate"); }
};
struct Nothing : Component {};
// Destroys its victim at once in its Update and makes a new probe the first time.
struct Killer : Component {
    Ref<Component> victim;
    bool spawned = false;
    void Update() override {
        g_log.push_back("killer.Update");
        // The Ref is false after the first frame, so the victim is destroyed only once.
        if (victim) Scene::DestroyImmediate(victim.get());
        if (!spawned) {
            spawned = true;
            (new GameObject("new"))->AddComponent<Probe>("new");
        }
    }
};
} // namespace

// Each phase calls only the components that have it, in script order, frame after frame, while
// components are destroyed and added in the middle of a pass.
TEST_F(Lifecycle, EachPhaseCallsOnlyWhatHasItInScriptOrder) {
    (new GameObject("nothing"))->AddComponent<Nothing>();
    (new GameObject("late"))->AddComponent<OnlyLate>();
    (new GameObject("fixed"))->AddComponent<OnlyFixed>();
    auto* killer = (new GameObject("killer"))->AddComponent<Killer>();
    // Made after the killer and with the same order, so its Update would come later in the same
    // pass; it is destroyed before its turn.
    killer->victim = (new GameObject("victim"))->AddComponent<Probe>("victim");
    (new GameObject("early"))->AddComponent<Early>();
    g_log.clear();
    // A step of exactly one fixed interval gives one FixedUpdate per frame.
    scene.Step(Time::fixedDeltaTime);
    // The victim gets its Start but no Update. The new probe wakes at once inside the pass, yet
    // its Start, Update and LateUpdate wait for the next frame.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"early.Start", "victim.Start", "fixed.FixedUpdate", "early.Update",
                                        "killer.Update", "victim.OnDisable", "victim.OnDestroy", "new.Awake",
                                        "new.OnEnable", "early.LateUpdate", "late.LateUpdate"}));
    for (int frame = 0; frame < 3; ++frame) {
        g_log.clear();
        scene.Step(Time::fixedDeltaTime);
        std::vector<std::string> expected{"fixed.FixedUpdate", "early.Update",     "killer.Update",
                                          "new.Update",        "early.LateUpdate", "late.LateUpdate",
                                          "new.LateUpdate"};
        // frame 0 is the scene's second step, the first in which the new probe takes part, so its
        // Start leads that one list.
        if (frame == 0) expected.insert(expected.begin(), "new.Start");
        EXPECT_EQ(g_log, expected) << "frame " << frame + 2;
    }
}

// Levels come and go for hours: the phases that seldom run (OnGUI headless, pause) must not keep an
// entry for every component that ever lived, and what lives on still gets its calls.
TEST_F(Lifecycle, PhaseListsDropTheDeadEvenWhenThePhaseNeverRuns) {
    auto* keeper = (new GameObject("keeper"))->AddComponent<Probe>("keeper");
    for (int round = 0; round < 100; ++round) {
        auto* level = new GameObject("level");
        for (int i = 0; i < 50; ++i)
            (new GameObject("part"))->AddComponent<Probe>("part")->transform()->SetParent(level->transform());
        scene.Step(Time::fixedDeltaTime);
        // Destroying the level takes its 50 parts with it, at the end of the step below.
        Scene::Destroy(level);
        scene.Step(Time::fixedDeltaTime);
    }
    // Without dropping, 25,000 entries would remain. The bound of 3,000 leaves room for lists that
    // are cleared now and then and not at each death.
    EXPECT_LT(scene.PhaseEntryCount(), 5u * 600u); // 5,000 made, each would stay in 5 lists
    g_log.clear();
    // Runs a phase that was not used while the levels came and went, so its list must cope with
    // the dead entries and the keeper must still be served afterwards.
    scene.SendApplicationPause(true);
    scene.Step(Time::fixedDeltaTime);
    EXPECT_EQ(g_log, (std::vector<std::string>{"keeper.Update", "keeper.LateUpdate"}));
    (void)keeper;
}

// Time reads the clock of the scene being run: a second scene starts at zero with no frame rate
// asked for, runs on its own, and when it goes the first scene's clock reads as it was.
TEST_F(Lifecycle, EachSceneKeepsItsOwnClock) {
    Time::SetTargetFrameRate(30);
    scene.Frames(6);
    {
        // Building a scene makes its clock the one that Time reads; the end of this block hands
        // Time back to the fixture's scene.
        Scene second;
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Time::timeAsDouble(), 0);
        EXPECT_EQ(Time::targetFrameRate(), -1);
        Time::SetTargetFrameRate(60);
        second.Frames(3);
        EXPECT_EQ(Time::frameCount(), 3);
        // The first scene's clock is read directly here, since Time now answers for the second.
        EXPECT_EQ(scene.clock().frameCount, 6);
    }
    EXPECT_EQ(Time::frameCount(), 6);
    EXPECT_NEAR(Time::timeAsDouble(), 0.1, 1e-6);
    EXPECT_EQ(Time::targetFrameRate(), 30);
}
