/*
 * Checks line and point queries against boxes, a capsule, a circle and a concave polygon,
 * including triggers, layer masks and scaled or turned shapes. Each test builds a small layout,
 * asks one query at a time and compares the hit with a position worked out from the sizes. Most
 * queries run with no step after the objects are made, so they also show that new shapes can be
 * found at once.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace lq;
using namespace lq::test;

using QueryTest = PhysicsTest;

TEST_F(QueryTest, LinecastFindsTheNearestHitTriggersIncluded) {
    GameObject* far = MakeObject("far", {6, 0});
    AddBox(far, {1, 1});
    GameObject* sensor = MakeObject("sensor", {3, 0});
    AddBox(sensor, {1, 1}, true);
    GameObject* start = MakeObject("start", {0, 0});
    AddBox(start, {1, 1});

    RaycastHit hit;
    // `start` spans x from -0.5 to 0.5 and holds the first point. The next face is the sensor's,
    // at 3 - 0.5 = 2.5, and its normal points back towards the start of the line.
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, hit)) << "starts inside `start`: not reported";
    EXPECT_EQ(hit.collider->name(), "sensor");
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    // The mask has all bits set and so lets every layer through; only the trigger setting changes
    // the answer here.
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, LayerMask{~0u}, hit, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider->name(), "far");
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {2, 0, 0}, hit)) << "stops short of everything";
    EXPECT_FALSE(Physics::Linecast({1, 1, 0}, {1, 1, 0}, hit)) << "a point crosses nothing";
}

TEST_F(QueryTest, MasksSelectLayers) {
    GameObject* wall = MakeObject("wall", {2, 0}, 8);
    AddBox(wall, {1, 1});
    GameObject* hazard = MakeObject("hazard", {4, 0}, 9);
    AddBox(hazard, {1, 1});
    RaycastHit hit;
    // The wall stands in front of the hazard, so the line must pass through layers outside the
    // mask and not stop at them.
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, LayerMask::Of({9}), hit));
    EXPECT_EQ(hit.collider->name(), "hazard");
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {10, 0, 0}, LayerMask::Of({3}), hit));
    EXPECT_EQ(Physics::OverlapPoint({2, 0}, LayerMask::Of({9})), nullptr);
    EXPECT_EQ(Physics::OverlapPoint({2, 0}, LayerMask::Of({8})), wall->GetComponent<Collider>());
}

TEST_F(QueryTest, ConcavePolygonIsOneColliderForLinecasts) {
    // An L shape: Box2D needs several pieces; a line from inside one piece must not report another.
    GameObject* el = MakeObject("el", {0, 0});
    auto* poly = el->AddComponent<PolygonCollider>();
    poly->points = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
    RaycastHit hit;
    // Both ends lie in the L, but the line x + y = 4 leaves it at (1, 3) and enters the lower arm
    // at (3, 1). That entry must not count, because the start is inside the same collider.
    EXPECT_FALSE(Physics::Linecast({0.5f, 3.5f, 0}, {3.5f, 0.5f, 0}, hit)) << "starts inside the L";
    ASSERT_TRUE(Physics::Linecast({3, 2, 0}, {0.5f, 0.5f, 0}, hit));
    EXPECT_EQ(hit.collider, poly);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f) << "meets the top of the lower arm";
    // The line falls 1.5 while moving 2.5 to the left. It reaches y = 1 after 1 / 1.5 of its
    // length, at x = 3 - 2.5 / 1.5 = 1.333, which is still right of the upright arm.
    EXPECT_NEAR(hit.point.x, 3.0f - 2.5f / 1.5f, 1e-3f);
    EXPECT_TRUE(poly->OverlapPoint({0.5f, 3.5f}));
    // Lies in the notch: within the bounding box of the L but outside its outline.
    EXPECT_FALSE(poly->OverlapPoint({3, 3}));
}

TEST_F(QueryTest, ShapesFollowScaleRotationAndMirroring) {
    struct Case {
        const char* what;
        Vector3 scale;
        float angle;
        Vector3 from, to;
        float expectX, expectY;
    };
    const Case cases[] = {
        {"scaled", {2, 1, 1}, 0, {5, 0, 0}, {0, 0, 0}, 1.0f, 0},
        {"mirrored", {-2, 1, 1}, 0, {-5, 0, 0}, {0, 0, 0}, -1.0f, 0},
        {"turned", {2, 1, 1}, 90, {0, 5, 0}, {0, 0, 0}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case puts its box at the origin, so each needs a scene of its own to keep an
        // earlier box from answering the query.
        Scene local;
        GameObject* box = MakeObject("box", {0, 0});
        box->transform()->SetLocalScale(c.scale);
        box->transform()->SetEulerAngles({0, 0, c.angle});
        AddBox(box, {1, 1});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Linecast(c.from, c.to, hit));
        // A unit box scaled by 2 reaches 1 from its centre, where an unscaled one would reach 0.5.
        // The quarter turn moves that reach from x to y.
        EXPECT_NEAR(hit.point.x, c.expectX, 1e-3f);
        EXPECT_NEAR(hit.point.y, c.expectY, 1e-3f);
        Bounds b = box->GetComponent<Collider>()->bounds();
        EXPECT_NEAR(std::max(b.size.x, b.size.y), 2.0f, 1e-3f);
    }
}

TEST_F(QueryTest, CapsuleAndDegenerateShapes) {
    GameObject* cap = MakeObject("cap", {0, 0});
    auto* capsule = cap->AddComponent<CapsuleCollider>();
    capsule->size = {1, 3, 0};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 5, 0}, {0, 0, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    ASSERT_TRUE(Physics::Linecast({5, 1, 0}, {0, 1, 0}, hit));
    // The straight side ends at y = 1.5 - 0.5 = 1, so a line at that height still meets the full
    // half width of 0.5.
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f);

    // Scaled to nothing (a tween from zero): no shape at all, never a stand-in box.
    GameObject* flat = MakeObject("flat", {10, 0});
    flat->transform()->SetLocalScale({0, 0, 0});
    AddBox(flat, {1, 1});
    auto* tiny = flat->AddComponent<CircleCollider>();
    // Runs a step while both colliders have no size, so the simulation as well as the query has to
    // cope with them.
    Steps(1);
    EXPECT_FALSE(Physics::Linecast({8, 0, 0}, {12, 0, 0}, hit));
    flat->transform()->SetLocalScale({1, 1, 1});
    EXPECT_TRUE(Physics::Linecast({8, 0, 0}, {12, 0, 0}, hit)) << "grows back into a shape";
    EXPECT_TRUE(tiny->OverlapPoint({10, 0.4f}));
}
