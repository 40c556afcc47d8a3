/*
 * Drags the free end of a rope past boxes and circles and checks that it bends round their
 * corners, lets go again on the way back and does not cut through them. The fixture ties a rope
 * between a fixed shoulder and a movable wrist; each drag moves the wrist and steps the scene
 * once, and the rope updates its chain of segments in that step. After a move the chain is tested
 * for soundness, and a retraced path has to end in a single stretch. Other cases cut the chain,
 * destroy obstacles, clone the level or build the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CircleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/Templates.h"
#include "platform/rope/Rope.h"

using namespace lq;

namespace {

// The object layer for obstacles. The rope's layer mask holds this one alone, so shoulder, wrist
// and arm do not block it.
constexpr int kWall = 8;

// Everything hangs under one level object at the origin, so that a test can clone the whole setup,
// with shoulder at (0, -7) and wrist at (0, -5).
class RopeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        level = new GameObject("level");
        shoulder = Child("shoulder", {0, -7});
        wrist = Child("wrist", {0, -5});
        auto* arm = Child("arm", {0, 0});
        rope = arm->AddComponent<Rope>();
        rope->layers = LayerMask::Of({kWall});
        rope->SetFrontEnd(shoulder);
        rope->SetBackEnd(wrist);
    }
    GameObject* Child(const char* name, Vector2 at) {
        auto* go = new GameObject(name);
        go->transform()->SetParent(level->transform(), false);
        // The position is set after the parent, so the coordinates given are where the object ends
        // up in the world.
        go->transform()->SetPosition(Vector3(at));
        return go;
    }
    GameObject* Box(Vector2 at, Vector2 size, float angle = 0) {
        GameObject* go = Child("box", at);
        go->layer = kWall;
        // The angle is in degrees about z, the axis that points out of the playing plane.
        go->transform()->SetEulerAngles({0, 0, angle});
        go->AddComponent<BoxCollider>()->size = {size.x, size.y, 1};
        return go;
    }
    GameObject* Circle(Vector2 at, float r) {
        GameObject* go = Child("post", at);
        go->layer = kWall;
        go->AddComponent<CircleCollider>()->radius = r;
        return go;
    }
    void DragTo(Vector2 p) {
        // The wrist jumps and the rope sees the move in one step, however long it is. Tests that
        // need a steady sweep use DragAlong.
        wrist->transform()->SetPosition(Vector3(p));
        scene.Step(1.0f / 60.0f);
    }
    /// Moves the wrist in small steps along a straight line.
    void DragAlong(Vector2 to, float step = 0.05f) {
        Vector2 from = wrist->transform()->position().xy();
        // Rounding up keeps each move within step: 4 units at 0.05 make 80 moves. The lower bound
        // of 1 steps the scene once even when the wrist is already there and avoids a division by
        // zero.
        int n = std::max(1, int(std::ceil((to - from).magnitude() / step)));
        for (int i = 1; i <= n; ++i)
            DragTo(Vector2::Lerp(from, to, float(i) / float(n)));
    }
    /// Every stretch is clear of the rope's obstacles and every bend hangs on the obstacle it wraps.
    void ExpectSound(const std::string& where) {
        auto pts = rope->Polyline();
        auto segs = rope->segments();
        // A failed ASSERT leaves this function but not its caller, so long loops ask
        // HasFatalFailure after the call. n segments make n + 1 points, both ends included.
        ASSERT_EQ(pts.size(), segs.size() + 1) << where;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            RaycastHit hit;
            bool crossed = Physics::Linecast(Vector3(pts[i]), Vector3(pts[i + 1]), rope->layers, hit);
            ASSERT_FALSE(crossed) << where << ": stretch " << i << " crosses " << hit.collider->name()
                                  << " at (" << hit.point.x << ", " << hit.point.y << ")";
        }
        // Starts at 1 because the front of segment 0 is the shoulder; the front of each later
        // segment is a bend.
        for (size_t i = 1; i < segs.size(); ++i) {
            GameObject* anchor = segs[i]->front().attachedTo();
            ASSERT_TRUE(anchor) << where;
            // A bend's anchor is a child of the obstacle it hangs on, so the host is found through
            // the parent.
            Transform* host = anchor->transform()->parent();
            ASSERT_TRUE(host) << where;
            auto* c = host->gameObject()->GetComponent<Collider>();
            ASSERT_TRUE(c) << where << ": bend " << i << " hangs on a non-obstacle";
            std::vector<Vector2> loop;
            // A circle is turned into a polygon with the rope's own number of sides, so its
            // corners can be compared with the bends.
            c->GetWorldOutline(loop, rope->circleSides);
            // Stays this large if the outline is empty, which then fails the first check below.
            float nearest = 1e9f;
            for (Vector2 v : loop)
                nearest = std::min(nearest, (v - anchor->transform()->position().xy()).magnitude());
            // A bend sits slightly outside its corner: between half a margin and 3.5 margins away.
            // Closer, the stretch could touch the obstacle; farther, the rope would hang in the
            // air.
            EXPECT_LT(nearest, rope->margin * 3.5f)
                << where << ": bend " << i << " is not at a corner of its host";
            EXPECT_GT(nearest, rope->margin * 0.5f)
                << where << ": bend " << i << " sits on the corner itself";
        }
    }
    /// A post right of the shoulder's line, the wrist swung over its top-left corner (one bend).
    GameObject* OneCornerScene() {
        // The box covers x 1 to 2 and y -5 to -3. With the wrist at (x, -1), the line from the
        // shoulder passes y = -3 at x * 4 / 6, so it meets the corner (1, -3) when x reaches 1.5.
        GameObject* box = Box({1.5f, -4}, {1, 2});
        DragTo({0, -1});
        EXPECT_EQ(rope->segmentCount(), 1);
        DragAlong({4, -1});
        return box;
    }
    static int CountNamed(const std::string& name) {
        // Leaves out objects already marked for destruction, which may still be in the scene's
        // list.
        int n = 0;
        for (auto& go : Scene::Current()->objects())
            n += go->name == name && !go->IsDestroying();
        return n;
    }

    // Declared first so that a scene exists before SetUp creates objects. The pointers below it
    // are plain references that the fixture does not delete.
    Scene scene;
    GameObject* level = nullptr;
    GameObject* shoulder = nullptr;
    GameObject* wrist = nullptr;
    Rope* rope = nullptr;
};

} // namespace

TEST_F(RopeTest, EndsSetAfterWakingTieTheSegmentAtOnce) {
    // Added in code, the rope wakes (and makes its first segment) before its ends are set.
    auto* loose = (new GameObject("loose"))->AddComponent<Rope>();
    ASSERT_EQ(loose->segmentCount(), 1);
    loose->SetFrontEnd(shoulder);
    loose->SetBackEnd(wrist);
    RopeSegment* seg = loose->segments()[0];
    EXPECT_EQ(seg->front().attachedTo(), shoulder);
    EXPECT_EQ(seg->back().attachedTo(), wrist);
    EXPECT_EQ(seg->back().position(), wrist->transform()->position())
        << "readable before the rope's first update";
}

TEST_F(RopeTest, StartsAsOneStretchFromShoulderToWrist) {
    scene.Step(1.0f / 60.0f);
    auto segs = rope->segments();
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0]->front().attachedTo(), shoulder);
    EXPECT_EQ(segs[0]->back().attachedTo(), wrist);
    // Each segment is a child object of the rope, so the child count follows the chain.
    EXPECT_EQ(rope->transform()->childCount(), 1);
    EXPECT_EQ(rope->Polyline(), (std::vector<Vector2>{{0, -7}, {0, -5}}));
}

TEST_F(RopeTest, WrapsAroundTheCornerItSweepsOverAndUnwrapsOnTheWayBack) {
    // A post right of the shoulder's line; the wrist swings right over its top-left corner.
    GameObject* box = OneCornerScene();
    auto segs = rope->segments();
    ASSERT_EQ(segs.size(), 2u);
    GameObject* anchor = segs[1]->front().attachedTo();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->transform()->parent(), box->transform()) << "the obstacle is the anchor's parent";
    Vector2 bend = anchor->transform()->position().xy();
    EXPECT_NEAR(bend.x, 1.0f, 0.1f) << "the top-left corner, the one the stretch met";
    EXPECT_NEAR(bend.y, -3.0f, 0.1f);
    EXPECT_LT(bend.x, 1.0f);
    EXPECT_GT(bend.y, -3.0f) << "a margin outside the corner";
    // The sign is that of the turn at the bend. From the shoulder to the corner is about (1, 4)
    // and on to the wrist (3, 2); the cross product 1 * 2 - 4 * 3 = -10 is negative, which means
    // clockwise.
    EXPECT_EQ(segs[1]->wrapSign, -1) << "the rope turns clockwise there";
    // Neighbouring segments share one anchor: the back of the first is the front of the second.
    EXPECT_EQ(segs[0]->back().attachedTo(), anchor);
    EXPECT_EQ(segs[1]->back().attachedTo(), wrist);
    ExpectSound("wrapped");

    DragAlong({0, -1});
    EXPECT_EQ(rope->segmentCount(), 1);
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(CountNamed("RopeAnchor"), 0) << "an unwrapped bend takes its anchor along";
}

TEST_F(RopeTest, SweepingOverABoxWrapsBothCornersOfItsNearSide) {
    // The wrist passes over a box straight above the shoulder: the arm catches its bottom-left
    // corner, then, turning about that one, its top-left corner.
    GameObject* box = Box({0, -3}, {2, 1});
    DragTo({-3, -1});
    DragAlong({3, -1});
    auto segs = rope->segments();
    // Two bends cut the rope into three stretches.
    ASSERT_EQ(segs.size(), 3u);
    Vector2 first = segs[1]->front().position().xy(), second = segs[2]->front().position().xy();
    EXPECT_NEAR(first.x, -1, 0.1f);
    EXPECT_NEAR(first.y, -3.5f, 0.1f);
    EXPECT_NEAR(second.x, -1, 0.1f);
    EXPECT_NEAR(second.y, -2.5f, 0.1f);
    EXPECT_EQ(segs[2]->front().attachedTo()->transform()->parent(), box->transform());
    ExpectSound("over the box");
    DragAlong({-3, -1});
    EXPECT_EQ(rope->segmentCount(), 1);
}

TEST_F(RopeTest, CircleWrapsAsAPolygonOfManyBends) {
    Circle({0, -2}, 1.0f);
    DragTo({-3, -2});
    // Round the post over the top to the far side and down again.
    for (int deg = 180; deg >= -60; deg -= 2) {
        float a = float(deg) * Mathf::Deg2Rad;
        DragTo({3 * std::cos(a), -2 + 3 * std::sin(a)});
        ExpectSound("orbit " + std::to_string(deg));
    }
    int wrapped = rope->segmentCount();
    EXPECT_GT(wrapped, 8) << "a circle bends at many polygon corners";
    // Goes back through the same positions, so every bend has to be released again.
    for (int deg = -60; deg <= 180; deg += 2) {
        float a = float(deg) * Mathf::Deg2Rad;
        DragTo({3 * std::cos(a), -2 + 3 * std::sin(a)});
        ExpectSound("back " + std::to_string(deg));
    }
    EXPECT_EQ(rope->segmentCount(), 1);
}

TEST_F(RopeTest, RandomDragsThroughAFieldNeverCrossAnObstacleAndRetraceToOneStretch) {
    // A fixed seed repeats the same field and walks from run to run. Another standard library may
    // turn the same numbers into another field.
    std::mt19937 rng(20261223);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 7; ++i)
        Box({-3.5f + 7 * u(rng), -3.5f + 9 * u(rng)}, {0.4f + 1.4f * u(rng), 0.4f + 1.4f * u(rng)},
            90 * u(rng));
    for (int i = 0; i < 5; ++i)
        Circle({-3.5f + 7 * u(rng), -3.5f + 9 * u(rng)}, 0.25f + 0.6f * u(rng));
    // No step has run since the obstacles were made, and freeSpot asks the physics world directly,
    // so their places have to be handed over first.
    Physics::SyncTransforms();

    // A spot is free if a circle of radius 0.2 touches no wall and it lies inside the field. The
    // walk thus keeps the wrist clear of walls by that distance.
    auto freeSpot = [&](Vector2 p) {
        return Physics::OverlapCircleAll(p, 0.2f, rope->layers).empty() && std::fabs(p.x) < 4.5f &&
               p.y > -6 && p.y < 7;
    };
    // The largest number of segments seen in any walk, checked at the end to prove that something
    // was wrapped.
    int most = 1;
    for (int walk = 0; walk < 6; ++walk) {
        SCOPED_TRACE("walk " + std::to_string(walk));
        // Each walk begins at the home position with a straight rope. The retrace of the walk
        // before ended there too.
        DragTo({0, -5});
        ASSERT_EQ(rope->segmentCount(), 1);
        std::vector<Vector2> path{{0, -5}};
        // Head for random free spots across the field, steering round walls on the way.
        Vector2 goal{};
        int tries = 0;
        auto newGoal = [&] {
            do
                goal = {-4.4f + 8.8f * u(rng), -5.5f + 12 * u(rng)};
            while (!freeSpot(goal));
            tries = 0;
        };
        newGoal();
        // Counts accepted positions only; refused moves use up tries but add nothing to the path.
        while (path.size() < 900) {
            Vector2 to = goal - path.back();
            // A new goal is drawn when this one is within 0.1 or has used 400 tries. The counter
            // is raised in the condition itself, so accepted and refused moves both count.
            if (to.magnitude() < 0.1f || ++tries > 400) {
                newGoal();
                continue;
            }
            // The heading strays by up to 0.15 radians from the goal's direction at first. After
            // 20 tries on the same goal it strays by up to 1.5, nearly a quarter turn either way,
            // which lets the walk get round a wall.
            float heading = std::atan2(to.y, to.x) + (u(rng) - 0.5f) * (tries > 20 ? 3.0f : 0.3f);
            Vector2 next = path.back() + Vector2{std::cos(heading), std::sin(heading)} * 0.06f;
            RaycastHit hit;
            // The hand can't pass through walls: only free moves count.
            if (!freeSpot(next) || Physics::Linecast(Vector3(path.back()), Vector3(next), rope->layers, hit))
                continue;
            path.push_back(next);
            DragTo(next);
            ExpectSound("out " + std::to_string(path.size()));
            // Stops at the first unsound position instead of repeating the failure for the rest of
            // the walk.
            if (HasFatalFailure()) return;
            most = std::max(most, rope->segmentCount());
        }
        // The index is tested before it is lowered, so the unsigned counter runs from size - 1 to
        // 0 without wrapping below zero.
        for (size_t i = path.size(); i-- > 0;) {
            DragTo(path[i]);
            ExpectSound("back " + std::to_string(i));
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(rope->segmentCount(), 1) << "retracing the drag unbends the arm";
    }
    // Guards against a field in which the walks met nothing and the checks above passed for free.
    EXPECT_GT(most, 4) << "the walks should have wrapped things";
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(CountNamed("RopeAnchor"), 0);
}

TEST_F(RopeTest, HandPulledByItsBodyWrapsRoundAWallAndBack) {
    // As the game drags it: a body pulled toward the finger each frame, stopped by walls.
    Box({0, -2}, {2, 1});
    // The wrist is moved by physics here, so the body and its circle keep it out of the wall and
    // no path has to be planned.
    auto* body = level->transform()->Find("wrist")->gameObject()->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->freezeRotation = true;
    wrist->AddComponent<CircleCollider>()->radius = 0.25f;
    // Leads counterclockwise round the wall, from the right over the top and down the left side,
    // to end almost below where it began.
    const std::vector<Vector2> route{{3, -1}, {3, 1}, {-3, 1}, {-3, -4}, {0.3f, -5}};
    auto pullTo = [&](Vector2 goal) {
        for (int f = 0; f < 90; ++f) {
            Vector2 d = goal - wrist->transform()->position().xy();
            // The speed is 500 / 60, about 8.3 times the gap per second, so one step of 1/60
            // closes about 14 percent of it unless a wall stops the body.
            body->SetVelocity(Vector3(d * 500.0f * (1.0f / 60.0f)));
            scene.Step(1.0f / 60.0f);
            ExpectSound("pulling");
            if (HasFatalFailure()) return;
        }
    };
    for (Vector2 g : route)
        pullTo(g);
    EXPECT_GE(rope->segmentCount(), 3) << "all the way round the wall";
    // Begins at the last but one point, since the wrist is already at the last.
    for (size_t i = route.size() - 1; i-- > 0;)
        pullTo(route[i]);
    pullTo({0, -5});
    EXPECT_EQ(rope->segmentCount(), 1);
}

TEST_F(RopeTest, BendsPerFrameAreBoundedAndTheRopeCatchesUpLater) {
    // With a limit of two bends a frame, a single step can take the rope from one segment to three
    // at most.
    rope->maxBendsPerFrame = 2;
    for (int i = 0; i < 6; ++i)
        Circle({-2.5f + float(i), -3}, 0.3f);
    DragTo({-4.5f, -1});
    // One jump across the row: the stretch sweeps every post at once.
    DragTo({4.5f, -1});
    // Six posts were swept in one step, but the limit stops the rope part of the way. It may still
    // cross posts here, so soundness is not checked yet.
    EXPECT_LE(rope->segmentCount(), 3);
    // The wrist stays where it is. Each further step may add two more bends, so 30 steps leave
    // ample room for six posts.
    for (int i = 0; i < 30; ++i)
        scene.Step(1.0f / 60.0f);
    ExpectSound("after catching up");
    EXPECT_GT(rope->segmentCount(), 3);
}

TEST_F(RopeTest, DisabledRopeHoldsAndOutsideCutsAreHealed) {
    Box({0, -3}, {2, 1});
    DragTo({-3, -1});
    DragAlong({3, -1});
    int n = rope->segmentCount();
    ASSERT_EQ(n, 3);

    rope->SetEnabled(false);
    DragAlong({-3, -1});
    EXPECT_EQ(rope->segmentCount(), n) << "a disabled rope does not update";
    // Brings the wrist back to where the rope was switched off, so the frozen chain fits its
    // surroundings again before it is cut.
    DragAlong({3, -1});

    // What the arm watcher does far over its limit: tie the first stretch to the wrist, drop the rest.
    auto segs = rope->segments();
    segs[0]->back().SetAttached(wrist);
    // Runs from the last child down, so the remaining indices hold even as children go. Children 0
    // and 1 are kept, which leaves the first stretch tied to the wrist and the second to a bend.
    for (int i = rope->transform()->childCount() - 1; i >= 2; --i)
        Scene::Destroy(rope->transform()->GetChild(i)->gameObject());
    rope->SetEnabled(true);
    // A single step after switching on has to find the mismatch and join the chain again.
    scene.Step(1.0f / 60.0f);
    segs = rope->segments();
    ASSERT_GE(segs.size(), 2u) << "children 0 and 1 stay";
    EXPECT_EQ(segs[0]->back().attachedTo(), segs[1]->front().attachedTo()) << "the chain is joined up again";
    ExpectSound("healed");
    DragAlong({-3, -1});
    ExpectSound("healed and back");
    EXPECT_EQ(rope->segmentCount(), 1);
}

TEST_F(RopeTest, DestroyedObstacleTakesItsBendsAway) {
    GameObject* box = OneCornerScene();
    ASSERT_EQ(rope->segmentCount(), 2);
    // The bend's anchor is a child of the box and goes with it, so the rope loses the object its
    // two segments are tied to.
    Scene::Destroy(box);
    scene.Step(1.0f / 60.0f);
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(rope->segmentCount(), 1);
}

TEST_F(RopeTest, RetractionTeardownAndReactivationStartAgain) {
    // What the hand does when it grabs: hide the rope, destroy its segments, show it later.
    OneCornerScene();
    ASSERT_EQ(rope->segmentCount(), 2);
    // The rope is off while its segments are destroyed, so it cannot rebuild them in between. The
    // anchors have to go all the same, as the count after the step shows.
    rope->gameObject()->SetActive(false);
    for (int i = rope->transform()->childCount() - 1; i >= 0; --i)
        Scene::Destroy(rope->transform()->GetChild(i)->gameObject());
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(CountNamed("RopeAnchor"), 0);
    DragTo({0, -5});
    rope->gameObject()->SetActive(true);
    // The first step after showing the rope makes a fresh segment between the ends it still
    // remembers.
    scene.Step(1.0f / 60.0f);
    ASSERT_EQ(rope->segmentCount(), 1);
    EXPECT_EQ(rope->segments()[0]->front().attachedTo(), shoulder);
}

TEST_F(RopeTest, CloneKeepsItsOwnChain) {
    // The name lets the test find the box inside the copy later.
    OneCornerScene()->name = "wall";
    ASSERT_EQ(rope->segmentCount(), 2);
    // Copies the level with shoulder, wrist, wall, anchor and rope, so references among them have
    // to be turned to the copies.
    GameObject* copy = Instantiate(level);
    ASSERT_TRUE(copy);
    // Moving the copy away separates the two ropes: a copy still tied to the original's anchor
    // would have its bend near x = 1, not near 101.
    copy->transform()->SetPosition({100, 0, 0});
    auto* copyRope = copy->transform()->Find("arm")->gameObject()->GetComponent<Rope>();
    ASSERT_TRUE(copyRope);
    auto segs = copyRope->segments();
    ASSERT_EQ(segs.size(), 2u);
    GameObject* anchor = segs[1]->front().attachedTo();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->transform()->parent(), copy->transform()->Find("wall")) << "points into the copy";
    EXPECT_EQ(copyRope->backEnd().get(), copy->transform()->Find("wrist")->gameObject());
    EXPECT_NEAR(copyRope->Polyline()[1].x, 100 + rope->Polyline()[1].x, 1e-3f);
}

TEST_F(RopeTest, MeshIsAStripOfTheRopeWidth) {
    rope->width = 0.4f;
    OneCornerScene();
    auto line = rope->Polyline();
    RopeMesh m = rope->mesh();
    // Each point gives two vertices, one on each side, and each stretch two triangles. One bend
    // means 3 points, 6 vertices and 12 indices.
    ASSERT_EQ(m.vertices.size(), 2 * line.size());
    EXPECT_EQ(m.indices.size(), 6 * (line.size() - 1));
    EXPECT_NEAR((m.vertices[0] - m.vertices[1]).magnitude(), 0.4f, 1e-4f);
    // The texture's x runs with the length along the rope, so the last vertex has to carry the sum
    // of all stretches.
    EXPECT_NEAR(
        m.uvs.back().x,
        [&] {
            float len = 0;
            for (size_t i = 1; i < line.size(); ++i)
                len += (line[i] - line[i - 1]).magnitude();
            return len;
        }(),
        1e-3f);
    std::vector<Vector2> strip;
    float w = 0;
    // Fills both arguments; they have to match the polyline and the width the mesh is made from.
    rope->GetStrip(strip, w);
    EXPECT_EQ(strip, line);
    EXPECT_EQ(w, 0.4f);
    EXPECT_TRUE(RopeMesh::Build({{0, 0}, {0, 0}}, 0.4f).vertices.empty()) << "no direction, no strip";
}
