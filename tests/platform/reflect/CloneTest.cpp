/*
 * Checks that Instantiate copies a live object tree. The fixture builds a level from JSON, changes
 * it after loading and lets it run a frame. The tests then clone it and look at the copied values,
 * where the references point, the order of lifecycle calls, and what is left of the original.
 * Calls are read from the global g_calls and error lines from the fixture's `logged`.
 */
#include <gmock/gmock.h>

#include "ReflectTestSupport.h"

using namespace lqtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A played level: references inside it, one to an object outside, values changed after loading.
class CloneTest : public ReflectTest {
  protected:
    // The base SetUp must come first: it clears the call log and starts collecting error lines
    // before the level is built.
    void SetUp() override {
        ReflectTest::SetUp();
        outside = new GameObject("Outside");
        levelParent = new GameObject("LevelParent");
        // Reference paths are relative to the level's root: "." is the level itself and
        // "Body/Hand" its grandchild. The disabled Mover and the inactive Hand are there for the
        // lifecycle test.
        level = BuildText(R"({"name": "Level", "tag": "Finish", "layer": 4,
          "transform": {"position": [1, 2, 0], "rotation": 30, "scale": [2, 1, 1]},
          "components": [{"type": "Mover", "speed": 7, "target": "Body/Hand", "pivot": "Body", "buddy": "Body",
                          "stops": [".", "Body"], "onClick": [{"target": "Body", "method": "Ping"}]},
                         {"type": "Marker", "id": 4}],
          "children": [{"name": "Body", "layer": 2, "transform": {"position": [0, 3, 0]},
                        "components": [{"type": "Mover", "speed": 2, "enabled": false}],
                        "children": [{"name": "Hand", "active": false, "components": [{"type": "Marker", "id": 9}]}]}]})",
                          nullptr, levelParent->transform());
        ASSERT_NE(level, nullptr);
        mover = level->GetComponent<Mover>();
        mover->speed = 8; // live values are copied, not the template's
        // The only reference that leaves the tree, so a clone has nothing of its own to map it to.
        mover->stops.emplace_back(outside);
        // Lets the original's Start run before the log is cleared; otherwise "Start Level" from
        // the original would mix with the calls of the copy.
        scene.Step(1 / 60.f);
        g_calls.clear();
    }

    GameObject* outside = nullptr;
    GameObject* levelParent = nullptr;
    GameObject* level = nullptr;
    Mover* mover = nullptr;
};

} // namespace

TEST_F(CloneTest, CopiesTreeAndRemapsReferencesIntoTheCopy) {
    auto* captureParent = new GameObject("CaptureParent");
    captureParent->transform()->SetPosition({100, 0, 0});
    GameObject* copy = Instantiate(level, captureParent->transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, level);
    EXPECT_EQ(copy->transform()->parent(), captureParent->transform());

    // Same names, tags, layers, active flags and local transforms.
    EXPECT_EQ(copy->name, "Level");
    EXPECT_EQ(copy->tag, "Finish");
    EXPECT_EQ(copy->layer, 4);
    EXPECT_EQ(copy->transform()->localPosition(), level->transform()->localPosition());
    EXPECT_EQ(copy->transform()->localRotation(), level->transform()->localRotation());
    EXPECT_EQ(copy->transform()->localScale(), level->transform()->localScale());
    // The local x of 1 is kept under the new parent at 100, which gives 101. Keeping the world
    // position instead would give a different local one.
    EXPECT_NEAR(copy->transform()->position().x, 101, 1e-4);
    GameObject* body = Child(copy, "Body");
    GameObject* hand = Child(copy, "Body/Hand");
    ASSERT_TRUE(body && hand);
    EXPECT_EQ(body->layer, 2);
    EXPECT_EQ(body->transform()->localPosition(), (Vector3{0, 3, 0}));
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(hand->GetComponent<Marker>()->id, 9);

    // Components in the same order, with their enabled flags.
    ASSERT_EQ(copy->components().size(), 3u);
    EXPECT_NE(dynamic_cast<Mover*>(copy->components()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<Marker*>(copy->components()[2].get()), nullptr);
    EXPECT_FALSE(body->GetComponent<Mover>()->enabled());

    // Inside references point into the copy; the outside one is kept.
    auto* m = copy->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(m->speed, 8);
    EXPECT_EQ(m->target.get(), hand);
    EXPECT_EQ(m->pivot.get(), body->transform());
    EXPECT_EQ(m->buddy.get(), body->GetComponent<Mover>());
    ASSERT_EQ(m->stops.size(), 3u);
    EXPECT_EQ(m->stops[0].get(), copy);
    EXPECT_EQ(m->stops[1].get(), body);
    EXPECT_EQ(m->stops[2].get(), outside);
    ASSERT_EQ(m->onClick.calls.size(), 1u);
    // Event targets are remapped like plain references; otherwise a click on the copy would ping
    // the original's Body.
    EXPECT_EQ(m->onClick.calls[0].target.get(), body);

    // The original is untouched.
    EXPECT_EQ(mover->target.get(), Child(level, "Body/Hand"));
    // Remapping must write to the copy's fields only, and the original must stay under its own
    // parent.
    EXPECT_EQ(level->transform()->parent(), levelParent->transform());
}

TEST_F(CloneTest, CopyAwakesAfterEveryFieldIsSetThenStartsNextFrame) {
    GameObject* copy = Instantiate(level, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), nullptr);
    auto* m = copy->GetComponent<Mover>();
    // Awake stored these values itself, so they show what was already in place when it ran: the
    // live speed of 8, not the template's 7, and a target inside the copy.
    EXPECT_FLOAT_EQ(m->awakeSpeed, 8);
    EXPECT_EQ(m->awakeTarget, Child(copy, "Body/Hand"));
    // The disabled Mover wakes but is not enabled; the inactive hand does neither.
    EXPECT_THAT(g_calls, ElementsAre("Awake Level", "OnEnable Level", "Marker.Awake Level", "Awake Body"));
    g_calls.clear();
    scene.Step(1 / 60.f);
    // Start waits for the next step, and the disabled Mover on Body gets none.
    EXPECT_THAT(g_calls, ElementsAre("Start Level"));
}

TEST_F(CloneTest, CopyUnderItsOwnOriginStopsAtTheSnapshot) {
    size_t before = scene.objects().size();
    GameObject* copy = Instantiate(level, Child(level, "Body")->transform());
    ASSERT_NE(copy, nullptr);
    // The tree has three objects: Level, Body and Hand. Since the copy becomes a child of Body, a
    // walk over the live tree could meet the copy and clone it again; a count of exactly 3 rules
    // that out.
    EXPECT_EQ(scene.objects().size(), before + 3);
    EXPECT_EQ(Child(level, "Body/Level"), copy);
}

TEST_F(CloneTest, UnregisteredComponentIsLeftOutAndNamedInTheLog) {
    Child(level, "Body")->AddComponent<Unlisted>();
    GameObject* copy = Instantiate(level, nullptr);
    ASSERT_NE(copy, nullptr);
    GameObject* body = Child(copy, "Body");
    EXPECT_EQ(body->GetComponent<Unlisted>(), nullptr);
    EXPECT_NE(body->GetComponent<Mover>(), nullptr);
    // One error line for the one component left out; the rest of Body is still copied.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0], HasSubstr("lqtest::Unlisted"));
    EXPECT_THAT(logged[0], HasSubstr("not registered"));
}

TEST_F(CloneTest, DestroyingTheCopyLeavesTheOriginal) {
    size_t live = Object::LiveCount();
    GameObject* copy = Instantiate(level, nullptr);
    Scene::Destroy(copy);
    scene.Step(1 / 60.f);
    // Counted only after a step has followed Destroy, and the count must return to its value
    // before the clone, so nothing of the copy may stay alive.
    EXPECT_EQ(Object::LiveCount(), live);
    EXPECT_EQ(mover->target.get(), Child(level, "Body/Hand"));
}
