/*
 * Checks ray casts, circle casts, joints and a very thin box in the 2D physics layer against
 * numbers worked out by hand. The tests create objects with plain `new`, then either query at once
 * or let the fixture's scene run first. The cast tests compare collider names in order, so a
 * missing, extra or misplaced hit fails them. The joint tests let simulated time pass and then
 * measure where the bodies ended up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics2D.h"

using namespace lq;

namespace {

class Physics2DTest : public ::testing::Test {
  protected:
    // The flag is static and outlives the fixture, so a test that clears it would change the casts
    // of later tests. Resetting it here also covers a test that an assertion ends early.
    void TearDown() override { Physics2D::queriesStartInColliders = true; }
    // Layer 13 is the default because the queries in these tests mask for it; passing another
    // layer makes an object that the query must skip.
    GameObject* Box(const char* name, Vector2 at, Vector2 size, int layer = 13) {
        auto* go = new GameObject(name);
        go->layer = layer;
        go->transform()->SetPosition(Vector3(at));
        go->AddComponent<BoxCollider2D>()->size = size;
        return go;
    }
    Scene scene;
};

std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits)
        out.push_back(h.collider->name());
    return out;
}

} // namespace

TEST_F(Physics2DTest, RaycastAllReturnsEveryHitNearestFirst) {
    Box("c", {6, 0}, {1, 1});
    Box("a", {2, 0}, {1, 1});
    // Shares its x with "b" and lies straight on the ray, so only the layer mask keeps it out of
    // the result.
    Box("other", {4, 0}, {1, 1}, 5);
    Box("b", {4, 0.3f}, {1, 1});
    auto hits = Physics2D::RaycastAll({0, 0}, {1, 0}, 10, LayerMask::Of({13}));
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(hits.size(), 3u);
    // Distances run to the near face: 2 - 0.5 = 1.5 for "a" and 4 - 0.5 = 3.5 for "b". The
    // fraction is distance over cast length, so "c" gives (6 - 0.5) / 10 = 0.55.
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[1].point.x, 3.5f, 1e-3f);
    EXPECT_NEAR(hits[2].fraction, 0.55f, 1e-3f);

    // A length of 3 reaches "a" at 1.5 but ends before "b" at 3.5. Zero and negative lengths give
    // an empty list.
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 3, LayerMask::Of({13}))),
              std::vector<std::string>{"a"});
    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {1, 0}, 0, LayerMask::Of({13})).empty());
    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {1, 0}, -2, LayerMask::Of({13})).empty());
}

TEST_F(Physics2DTest, CastsStartingInsideReportDistanceZero) {
    Box("home", {0, 0}, {1, 1});
    Box("far", {3, 0}, {1, 1});
    auto hits = Physics2D::RaycastAll({0, 0}, {1, 0}, 5, LayerMask::Of({13}));
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"home", "far"}));
    EXPECT_EQ(hits[0].distance, 0.0f);
    // With the flag off, the collider around the origin is dropped, yet the cast still goes on to
    // what lies behind it.
    Physics2D::queriesStartInColliders = false;
    EXPECT_EQ(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 5, LayerMask::Of({13}))),
              std::vector<std::string>{"far"});
}

TEST_F(Physics2DTest, CircleCastAllTouchesWhatTheRayMisses) {
    Box("low", {3, -0.8f}, {1, 1}); // its top edge is 0.3 below the path
    auto* ball = new GameObject("ball");
    ball->layer = 13;
    ball->transform()->SetPosition({6, 0.9f, 0});
    ball->AddComponent<CircleCollider2D>()->radius = 0.5f; // 0.4 above the path

    EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {1, 0}, 10, LayerMask::Of({13})).empty());
    auto hits = Physics2D::CircleCastAll({0, 0}, 0.45f, {1, 0}, 10, LayerMask::Of({13}));
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"low", "ball"}));
    // The circle first touches the box's corner (2.5, -0.3): centre 0.45 from it.
    EXPECT_NEAR(hits[0].point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.y, -0.3f, 1e-3f);
    // On contact the centre is 0.45 from the corner and 0.3 above it, so it lies sqrt(0.2025 -
    // 0.09) = 0.335 to the left, at x = 2.165. The normal points from corner to centre, which
    // makes its y 0.3 / 0.45.
    EXPECT_NEAR(hits[0].centroid.x, 2.5f - std::sqrt(0.45f * 0.45f - 0.3f * 0.3f), 1e-3f);
    EXPECT_NEAR(hits[0].normal.y, 0.3f / 0.45f, 1e-3f);
    // Two circles touch when their centres are the sum of the radii apart: 0.45 + 0.5 = 0.95.
    EXPECT_NEAR((hits[1].centroid - Vector2{6, 0.9f}).magnitude(), 0.95f, 1e-3f);
    // A radius of 0.2 is less than both gaps, 0.3 below and 0.4 above the path.
    EXPECT_TRUE(Physics2D::CircleCastAll({0, 0}, 0.2f, {1, 0}, 10, LayerMask::Of({13})).empty());
}

TEST_F(Physics2DTest, DistanceJointKeepsTheLengthItFirstHad) {
    auto* hook = new GameObject("hook");
    hook->transform()->SetPosition({0, 0, 0});
    auto* joint = hook->AddComponent<DistanceJoint2D>();
    auto* hookBody = hook->GetComponent<Rigidbody2D>();
    ASSERT_TRUE(hookBody) << "a joint brings its body";
    // A static body stays put, so the bob's distance from the origin is the length of the rod.
    hookBody->bodyType = RigidbodyType2D::Static;
    auto* bob = new GameObject("bob");
    bob->transform()->SetPosition({2, 0, 0});
    bob->AddComponent<CircleCollider2D>()->radius = 0.2f;
    auto* bobBody = bob->AddComponent<Rigidbody2D>();
    joint->connectedBody = bobBody;

    scene.Advance(1.0f);
    // The test never sets a length; the joint takes it from the gap between the two bodies, here
    // 2.
    EXPECT_NEAR(joint->distance, 2.0f, 1e-3f);
    EXPECT_NEAR(bobBody->position().magnitude(), 2.0f, 0.02f) << "swings on a rod of length 2";
    EXPECT_LT(bobBody->position().y, -0.5f);

    // A second hook takes over; when the first is back in charge it still holds length 2.
    auto* hook2 = new GameObject("hook2");
    // Placed one unit above wherever the bob has swung to, so the new joint must measure 1 and not
    // reuse 2.
    hook2->transform()->SetPosition(Vector3(bobBody->position() + Vector2{0, 1}));
    auto* joint2 = hook2->AddComponent<DistanceJoint2D>();
    hook2->GetComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    joint2->connectedBody = bobBody;
    joint->SetEnabled(false);
    scene.Advance(0.5f);
    EXPECT_NEAR(joint2->distance, 1.0f, 1e-3f);
    EXPECT_NEAR((bobBody->position() - hook2->transform()->position().xy()).magnitude(), 1.0f, 0.02f);
    joint2->SetEnabled(false);
    joint->SetEnabled(true);
    scene.Advance(0.5f);
    // The second joint has moved the bob by now, so measuring again on enabling would most likely
    // give another length than 2.
    EXPECT_NEAR(joint->distance, 2.0f, 1e-3f);
    EXPECT_NEAR(bobBody->position().magnitude(), 2.0f, 0.02f);
}

TEST_F(Physics2DTest, FixedJointHoldsABodyAndConnectedBodyCanChange) {
    auto* anchor = new GameObject("anchor");
    anchor->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    auto* crate = new GameObject("crate");
    crate->transform()->SetPosition({1, 0, 0});
    auto* fj = crate->AddComponent<FixedJoint2D>();
    fj->connectedBody = anchor->GetComponent<Rigidbody2D>();
    scene.Advance(1.0f);
    EXPECT_NEAR(crate->transform()->position().y, 0.0f, 0.05f);
    fj->connectedBody = nullptr; // tied to the world where it is now
    scene.Advance(0.5f);
    EXPECT_NEAR(crate->transform()->position().y, 0.0f, 0.05f);
    fj->SetEnabled(false);
    scene.Advance(0.5f);
    EXPECT_LT(crate->transform()->position().y, -0.5f) << "falls once released";
}

// A polygon too thin for Box2D to hull is left out; Box2D itself would stop the program on it.
TEST_F(Physics2DTest, HairThinBoxHasNoShapeAndDoesNotStopTheWorld) {
    Box("thin", {0, 0}, {0.002f, 2});
    Box("wall", {3, 0}, {1, 1});
    scene.Step(0.02f);
    // The point is outside the 0.002 wide box but inside a 1 by 1 box at the same place, so a hit
    // would reveal a substitute shape.
    EXPECT_EQ(Physics2D::OverlapPoint({0.4f, 0}, LayerMask::Of({13})), nullptr) << "no stand-in box";
    EXPECT_NE(Physics2D::OverlapPoint({3, 0}, LayerMask::Of({13})), nullptr);
}
