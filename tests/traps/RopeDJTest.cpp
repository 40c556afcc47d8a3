/*
 * Hangs a bucket on a rope and checks that hooks are added where the rope meets a post and removed
 * when it comes free. Some tests move a kinematic bucket along a known circle, others let a
 * dynamic one swing, and after each step the hook children, the joints list and the drawn line
 * have to agree. In that list only the last entry holds the bucket; an earlier one has its
 * distance joint off and a fixed joint to the next hook.
 */
#include <algorithm>
#include <cmath>

#include "TrapTestSupport.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/PolylineRenderer.h"
#include "traps/RopeDJ.h"

namespace lqtest {
namespace {

constexpr int kHookLayer = 13;

class RopeTest : public TrapScene {
  protected:
    /// A rope hanging from (0, 0); the bucket is on the rope's own layer so its collider would
    /// block every cast if it counted.
    void Build(Vector2 bucketAt, RigidbodyType2D type, float thickness = 0) {
        bucket = Make("Bucket", {bucketAt.x, bucketAt.y, 0});
        bucket->layer = kHookLayer;
        body = bucket->AddComponent<Rigidbody2D>();
        body->bodyType = type;
        bucket->AddComponent<CircleCollider2D>()->radius = 0.3f;
        ropeGo = Make("Rope", {0, 0, 0});
        line = ropeGo->AddComponent<PolylineRenderer>();
        rope = ropeGo->AddComponent<RopeDJ>();
        // Set before any frame is stepped, because the first frame already creates the first hook
        // from these fields.
        rope->connectedObject = body;
        rope->collisionMask = LayerMask::Of({kHookLayer});
        rope->thickness = thickness;
    }
    /// A square post (side 0.4) on the rope's layer, static.
    GameObject* Post(Vector2 at) {
        auto* post = Make("Post", {at.x, at.y, 0});
        post->layer = kHookLayer;
        post->AddComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
        return post;
    }
    // Skips inactive hooks, since a hook can be switched off a frame before it is destroyed.
    int Hooks() const {
        int n = 0;
        for (Transform* c : ropeGo->transform()->children())
            if (c->gameObject()->name == "RopeElem" && c->gameObject()->activeSelf()) ++n;
        return n;
    }
    // New hooks are appended as children, so the last child is the latest one. The rope must have
    // at least one child.
    Vector2 Newest() const {
        return ropeGo->transform()->GetChild(ropeGo->transform()->childCount() - 1)->position().xy();
    }
    /// Places the kinematic bucket on the circle of radius 4 around the fixed point.
    void PlaceAtAngle(float degrees) {
        // Zero degrees hangs straight down and positive angles go right: 20 degrees gives about
        // (1.37, -3.76).
        float a = degrees * Mathf::Deg2Rad;
        bucket->transform()->SetPosition({4 * std::sin(a), -4 * std::cos(a), 0});
    }

    GameObject *bucket{}, *ropeGo{};
    Rigidbody2D* body{};
    PolylineRenderer* line{};
    RopeDJ* rope{};
};

/// Distance from a point to the axis-aligned square of side 0.4 around `c`.
float DistanceToPost(Vector2 p, Vector2 c) {
    // Each axis counts only what lies beyond the half side of 0.2, so a point on or inside the
    // square gives 0. For a post at (0.6, -2), the point (0.2, -2) is 0.2 away and the corner
    // (0.4, -2.2) is 0 away.
    float dx = std::max(std::fabs(p.x - c.x) - 0.2f, 0.0f), dy = std::max(std::fabs(p.y - c.y) - 0.2f, 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

TEST_F(RopeTest, FreeRopeKeepsOneHookAndATwoPointLine) {
    Build({1.5f, -3.7f}, RigidbodyType2D::Dynamic);
    rope->collisionTolerance = 0.1f; // the casts reach into the bucket's own collider
    scene.Frames(1);
    ASSERT_EQ(rope->joints.size(), 1u);
    EXPECT_EQ(Hooks(), 1);
    EXPECT_EQ(rope->joints[0].dj->connectedBody.get(), body);
    EXPECT_FALSE(rope->joints[0].fj);
    EXPECT_EQ(rope->polyline.get(), line);

    // The rope hangs from the origin, so the body's distance from it is the rope length, here
    // about 3.99.
    float length = body->position().magnitude();
    // Both bounds start at the initial length and widen with any stretch or slack, so the checks
    // below cover the whole swing and not only its last frame.
    float lo = length, hi = length;
    for (int i = 0; i < 180; ++i) {
        scene.Step(1.0f / 60.0f);
        float d = body->position().magnitude();
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        // Stops at the first wrong frame; a hook that came and went would be missed by a check at
        // the end.
        ASSERT_EQ(Hooks(), 1) << "frame " << i;
    }
    EXPECT_GT(std::fabs(body->position().x - 1.5f), 0.5f) << "it swings";
    EXPECT_NEAR(lo, length, 0.05f) << "the distance joint holds the length it was made with";
    EXPECT_NEAR(hi, length, 0.05f);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(0, 0, 0));
    EXPECT_NEAR(line->GetPosition(1).x, body->position().x, 1e-4);
    EXPECT_NEAR(line->GetPosition(1).y, body->position().y, 1e-4);
}

TEST_F(RopeTest, BodysOwnCollidersNeverCount) {
    Build({0, -4}, RigidbodyType2D::Kinematic);
    rope->collisionTolerance = 0.1f;
    // A handle on a child of the bucket, right on the rope's line: the body's own as well.
    auto* handle = Make("Handle", {0, -3.5f, 0}, bucket->transform());
    handle->layer = kHookLayer;
    handle->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
    scene.Frames(30);
    EXPECT_EQ(Hooks(), 1);
    EXPECT_TRUE(rope->GetHits({0, 0}, body->position()).empty());
    // With no hit on the way the point passed in comes back unchanged.
    EXPECT_EQ(rope->GetHookPosition({0, 0}), Vector2(0, 0)) << "nothing else in the way";

    // No frame is stepped after this, so the two queries are tested directly and the rope itself
    // adds no hook for the post.
    Post({0, -2});
    Vector2 h = rope->GetHookPosition({0, 0});
    EXPECT_NEAR(h.x, 0, 1e-4);
    // The cast runs from the body up to the point. The post covers y from -2.2 to -1.8, so the
    // face met first is at -2.2.
    EXPECT_NEAR(h.y, -2.2f, 1e-3) << "the post's near face, not the bucket or its handle";
    ASSERT_EQ(rope->GetHits({0, 0}, body->position()).size(), 1u);
}

class RopeWrapTest : public RopeTest, public ::testing::WithParamInterface<float> {};

TEST_P(RopeWrapTest, SwingingPastAPostAddsAHookAndSwingingBackRemovesIt) {
    const float thickness = GetParam();
    const Vector2 postAt{0.6f, -2};
    Build({0, -4}, RigidbodyType2D::Kinematic, thickness);
    Post(postAt);
    // Starts on the side away from the post, where the rope is clear and has only its first hook.
    PlaceAtAngle(-20);
    scene.Frames(2);
    ASSERT_EQ(Hooks(), 1);

    int most = 1;
    float wrapAngle = 0, unwrapAngle = 0;
    Vector2 hook{};
    // Moves the bucket half a degree per frame, about 0.035 units, so the rope cannot skip over
    // the post between two frames. Counting before and after each step ties a change in hooks to
    // the angle that caused it.
    auto sweep = [&](float from, float to) {
        float step = from < to ? 0.5f : -0.5f;
        // The end test depends on the sign of the step, so the same loop serves both directions.
        for (float a = from; step > 0 ? a <= to : a >= to; a += step) {
            PlaceAtAngle(a);
            int before = Hooks();
            scene.Step(1.0f / 60.0f);
            int now = Hooks();
            most = std::max(most, now);
            if (now > before) {
                wrapAngle = a;
                hook = Newest();
            }
            if (now < before) unwrapAngle = a;
        }
    };
    sweep(-20, 40);
    ASSERT_EQ(Hooks(), 2) << "one hook added at the post";
    // The corner at (0.4, -2.2) lies at about 10 degrees as seen from the fixed point, so the rope
    // cannot meet the post before passing the vertical.
    EXPECT_GT(wrapAngle, 0);
    // The hook keeps the rope's thickness away from the surface: on it for 0, and 0.2 outside it
    // for the thick rope.
    EXPECT_NEAR(DistanceToPost(hook, postAt), thickness, 0.01f)
        << "hook at (hook.x, hook.y) = " << hook.x << ", " << hook.y;
    EXPECT_LT((hook - Vector2{0.4f, -2.2f}).magnitude(), 0.2f + thickness) << "near the corner the rope met";
    ASSERT_EQ(rope->joints.size(), 2u);
    // The first hook hands the load over: its distance joint goes off and a fixed joint ties it to
    // the new hook, which now carries the bucket.
    EXPECT_FALSE(rope->joints[0].dj->enabled());
    ASSERT_TRUE(rope->joints[0].fj);
    EXPECT_EQ(rope->joints[0].dj->connectedBody.get(), rope->joints[1].dj->GetComponent<Rigidbody2D>());
    EXPECT_EQ(rope->joints[0].fj->connectedBody.get(), rope->joints[1].dj->GetComponent<Rigidbody2D>());
    // A static body keeps the new hook pinned at the post while the bucket pulls on it.
    EXPECT_EQ(rope->joints[1].dj->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Static);
    EXPECT_EQ(rope->joints[1].dj->connectedBody.get(), body);
    EXPECT_EQ(ropeGo->transform()->GetChild(1)->position().z, 0);
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_NEAR(line->GetPosition(1).x, hook.x, 1e-4);
    EXPECT_NEAR(line->GetPosition(1).y, hook.y, 1e-4);

    sweep(40, -20);
    EXPECT_EQ(most, 2) << "at most one hook for one post";
    EXPECT_EQ(Hooks(), 1) << "straightened: the hook is gone";
    // On the way back the hook is dropped at a smaller angle than the one where it was added. That
    // margin keeps a rope near this position from adding and removing the hook in turn.
    EXPECT_LT(unwrapAngle, wrapAngle);
    EXPECT_GT(unwrapAngle, -20);
    ASSERT_EQ(rope->joints.size(), 1u);
    EXPECT_TRUE(rope->joints[0].dj->enabled());
    EXPECT_FALSE(rope->joints[0].fj);
    EXPECT_EQ(rope->joints[0].dj->connectedBody.get(), body);
    // An empty fj alone could hide a joint left on the object, so the component itself has to be
    // gone too.
    EXPECT_EQ(rope->joints[0].dj->gameObject()->GetComponents<FixedJoint2D>().size(), 0u);
    EXPECT_EQ(line->positionCount(), 2);
}

// GoogleTest accepts only letters, digits and underscores in these names, so the thickness is put
// into words.
INSTANTIATE_TEST_SUITE_P(Thickness, RopeWrapTest, ::testing::Values(0.0f, 0.2f), [](const auto& info) {
    return info.param > 0 ? std::string("Thick") : std::string("Thin");
});

TEST_F(RopeTest, DynamicSwingWrapsAndUnwrapsAroundAPost) {
    Build({-2, -3.4641f}, RigidbodyType2D::Dynamic); // 30 degrees out on a rope of 4
    Post({0.6f, -2});
    scene.Frames(1);
    bool wrapped = false, unwrapped = false;
    // Allows up to 6 s and stops at the first unwrapping, so later swings are not judged.
    for (int i = 0; i < 60 * 6 && !unwrapped; ++i) {
        scene.Step(1.0f / 60.0f);
        int n = Hooks();
        ASSERT_GE(n, 1) << "the fixed point is never removed";
        ASSERT_LE(n, 2);
        if (n == 2) wrapped = true;
        // One hook is also the state at the start, so it counts as unwrapped only after a wrap has
        // been seen.
        if (wrapped && n == 1) unwrapped = true;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(unwrapped);
}

TEST_F(RopeTest, ClearsActiveDescendantsWhenCreated) {
    ropeGo = Make("Rope");
    // The stale hook has a child of its own, so the clean-up has to cope with a nested object
    // whose parent goes as well.
    auto* stale = Make("RopeElem", {1, 0, 0}, ropeGo->transform());
    Make("Inner", {}, stale->transform());
    auto* parked = Make("Parked", {}, ropeGo->transform());
    parked->SetActive(false);
    auto* bucketGo = Make("Bucket", {0, -3, 0});
    auto* rb = bucketGo->AddComponent<Rigidbody2D>();
    rope = ropeGo->AddComponent<RopeDJ>();
    rope->connectedObject = rb;
    // Checked before any frame, so adding the component must already have switched it off; its
    // removal is seen only after the frame below.
    EXPECT_FALSE(stale->activeSelf()) << "switched off at once";
    scene.Frames(1);
    // What remains is the parked child plus the new first hook, appended behind it.
    ASSERT_EQ(ropeGo->transform()->childCount(), 2);
    EXPECT_EQ(ropeGo->transform()->GetChild(0)->gameObject(), parked) << "inactive ones stay";
    EXPECT_EQ(ropeGo->transform()->GetChild(1)->gameObject()->name, "RopeElem");
    EXPECT_EQ(ropeGo->transform()->GetChild(1)->position(), Vector3(0, 0, 0));
}

TEST_F(RopeTest, WithoutAPolylineNothingIsDrawnAndNothingBreaks) {
    // Builds its objects by hand, because Build would add the line renderer this test has to do
    // without.
    bucket = Make("Bucket", {0, -3, 0});
    body = bucket->AddComponent<Rigidbody2D>();
    ropeGo = Make("Rope");
    rope = ropeGo->AddComponent<RopeDJ>();
    rope->connectedObject = body;
    scene.Frames(10);
    EXPECT_FALSE(rope->polyline);
    EXPECT_EQ(rope->joints.size(), 1u);
}

} // namespace
} // namespace lqtest
