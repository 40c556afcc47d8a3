/*
 * Checks when tweens start, complete and die by moving a scene's game time on by hand, without
 * waiting for real time. A test creates tweens while its scene is alive, calls Step, Advance or
 * Frames, then compares the target's position and a counter raised by OnComplete. Time passes only
 * through those calls, so the expected values can be worked out from the durations.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenAnimation.h"

using namespace lq;

namespace {

class TweenTiming : public ::testing::Test {
  protected:
    Scene scene; // owns the tweens of each test
};

struct EaseCase {
    const char* name;
    // When false, SetEase is not called and the ease field is ignored, which tests the default.
    bool setEase;
    Ease ease;
    float atHalf;
};

class EaseAtKeyPoints : public TweenTiming, public ::testing::WithParamInterface<EaseCase> {};

} // namespace

// The value at the end of the delay is the ease at 0; then the ease at 0.5 and at 1, on game time.
TEST_P(EaseAtKeyPoints, ValueAtStartMiddleAndEnd) {
    // Outside the tween's 0 to 1, so it shows that the setter has not run yet.
    float value = -1;
    int completed = 0;
    TweenRef t = Tweens::Float(nullptr, 0, 1, 1.0f, [&](float v) { value = v; });
    t.SetDelay(0.5f).OnComplete([&] { ++completed; });
    if (GetParam().setEase) t.SetEase(GetParam().ease);

    // Steps of 0.25 and 0.5 are exact in binary, so their sums land on the end of the delay, the
    // middle and the end without rounding.
    scene.Step(0.25f);
    EXPECT_EQ(value, -1) << "touched during the delay";
    scene.Step(0.25f);
    EXPECT_NEAR(value, 0, 1e-4);
    scene.Step(0.5f);
    EXPECT_NEAR(value, GetParam().atHalf, 1e-4);
    EXPECT_EQ(completed, 0);
    scene.Step(0.5f);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
}

// Values at half time. OutQuad gives 1 - 0.5 * 0.5 = 0.75. OutBack gives 1 - 2.70158 * 0.125 +
// 1.70158 * 0.25 = 1.0876975, above 1 because it overshoots before settling.
INSTANTIATE_TEST_SUITE_P(Eases, EaseAtKeyPoints,
                         ::testing::Values(EaseCase{"DefaultIsOutQuad", false, Ease::Linear, 0.75f},
                                           EaseCase{"Linear", true, Ease::Linear, 0.5f},
                                           EaseCase{"InQuad", true, Ease::InQuad, 0.25f},
                                           EaseCase{"InOutQuad", true, Ease::InOutQuad, 0.5f},
                                           EaseCase{"OutBack", true, Ease::OutBack, 1.0876975f},
                                           EaseCase{"OutBounce", true, Ease::OutBounce, 0.765625f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTiming, CompletesOnFirstFrameAtOrAfterItsEnd) {
    auto* go = new GameObject("mover");
    int completed = 0;
    Tweens::Move(go->transform(), {3, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    // 29 frames of 1/60 s make about 0.483 s, just short of the 0.5 s duration.
    scene.Frames(29);
    EXPECT_EQ(completed, 0);
    EXPECT_LT(go->transform()->position().x, 3);
    scene.Step(1 / 60.f); // 30/60 s
    EXPECT_EQ(completed, 1);
    // Compared without a tolerance: the finished tween must leave the target exactly on its end
    // value.
    EXPECT_EQ(go->transform()->position(), (Vector3{3, 0, 0}));

    // Coarse frames: 0.2 + 0.2 falls short of 0.5, the third frame passes it.
    Tweens::Move(go->transform(), {0, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    scene.Step(0.2f);
    scene.Step(0.2f);
    EXPECT_EQ(completed, 1);
    scene.Step(0.2f);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTiming, StartValueIsReadWhenTheDelayEnds) {
    auto* go = new GameObject("mover");
    Tweens::MoveX(go->transform(), 10, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    scene.Step(0.25f);
    go->transform()->SetPosition({4, 0, 0}); // moved while the tween waits
    scene.Step(0.25f);
    scene.Step(0.5f);
    // The start is 4, so halfway is 4 + (10 - 4) * 0.5 = 7. Had the start been read at creation,
    // the result would be 5.
    EXPECT_NEAR(go->transform()->position().x, 7, 1e-4);
}

TEST_F(TweenTiming, TargetDestroyedEndsSilently) {
    auto* go = new GameObject("victim");
    int completed = 0;
    TweenRef t = Tweens::Scale(go->transform(), 2.0f, 1.0f).OnComplete([&] { ++completed; });
    scene.Advance(0.2f);
    Scene::Destroy(go);
    // Long enough to pass the tween's 1 s, so a completion that survived the target would have
    // fired.
    scene.Advance(2.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);

    // Killing with completion after the target is gone must not write to it or complete.
    auto* other = new GameObject("other");
    TweenRef u = Tweens::Move(other->transform(), {1, 1, 0}, 1.0f).OnComplete([&] { ++completed; });
    // Removes the object without a frame in between, so Kill meets a handle whose target is
    // already gone.
    Scene::DestroyImmediate(other);
    u.Kill(true);
    EXPECT_EQ(Tweens::Kill(other, true), 0);
    scene.Step(1 / 60.f);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTiming, KillByTargetWithAndWithoutCompletion) {
    auto* go = new GameObject("t");
    int completed = 0;
    Tweens::MoveX(go->transform(), 10, 1.0f).OnComplete([&] { ++completed; });
    Tweens::MoveY(go->transform(), 10, 1.0f).OnComplete([&] { ++completed; });
    scene.Advance(0.5f);
    float x = go->transform()->position().x;
    // One call ends both tweens of the transform and returns how many it ended.
    EXPECT_EQ(Tweens::Kill(go->transform()), 2);
    scene.Advance(0.5f);
    EXPECT_EQ(completed, 0);
    // A plain kill leaves the target where it was, with no jump to the end and no callback.
    EXPECT_EQ(go->transform()->position().x, x);

    Tweens::MoveX(go->transform(), 20, 1.0f).OnComplete([&] { ++completed; });
    scene.Step(1 / 60.f);
    // With true, the target jumps to its end value of 20 and the callback runs before Kill
    // returns.
    EXPECT_EQ(Tweens::Kill(go->transform(), true), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(go->transform()->position().x, 20);
}

TEST_F(TweenTiming, RestartByIdReplaysFromTheStart) {
    auto* go = new GameObject("panel");
    go->SetActive(false); // configure before Awake, as a template would
    auto* anim = go->AddComponent<TweenAnimation>();
    anim->id = "In";
    anim->kind = TweenAnimation::Kind::LocalMove;
    anim->to = {10, 0, 0};
    anim->duration = 1.0f;
    anim->ease = Ease::Linear;
    go->SetActive(true);

    EXPECT_EQ(Tweens::RestartById(go, "In"), 1);
    scene.Advance(0.5f);
    // One frame of 1/60 s moves the panel 10 / 60 = 0.167 units, so the tolerance allows for about
    // one frame.
    EXPECT_NEAR(go->transform()->localPosition().x, 5, 0.2);
    EXPECT_EQ(Tweens::RestartById(go, "In"), 1);
    EXPECT_EQ(go->transform()->localPosition().x, 0); // back at the start at once
    scene.Advance(0.5f);
    EXPECT_NEAR(go->transform()->localPosition().x, 5, 0.2);
    // 0.5 + 0.6 s passes the 1 s duration counted from the restart, not from the first run.
    scene.Advance(0.6f);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 10);
    // An id that no tween on the object has restarts nothing and gives 0.
    EXPECT_EQ(Tweens::RestartById(go, "Out"), 0);
}

TEST_F(TweenTiming, ZeroSecondTweenCompletesOnALaterUpdate) {
    int completed = 0;
    int64_t innerFrame = -1;
    int64_t outerFrame = -1;
    // Neither a target nor a setter is needed; the tween serves only to run its callback.
    Tweens::Float(nullptr, 0, 1, 0, nullptr).OnComplete([&] {
        ++completed;
        outerFrame = Time::frameCount();
        // Made during the tween update: it waits for the next one.
        Tweens::Float(nullptr, 0, 1, 0, nullptr).OnComplete([&] { innerFrame = Time::frameCount(); });
    });
    EXPECT_EQ(completed, 0);
    scene.Step(1 / 60.f);
    EXPECT_EQ(completed, 1);
    // Still the marker value: the inner tween was made during this update and did not run in it.
    EXPECT_EQ(innerFrame, -1);
    scene.Step(1 / 60.f);
    EXPECT_EQ(innerFrame, outerFrame + 1);
}

// Each scene owns its tweens and its clock: a second scene (a test, the capture copy, an editor)
// neither kills nor advances the first one's tweens, and its own die with it.
TEST(SceneTweens, SecondSceneLeavesTheFirstScenesTweensRunning) {
    Scene first;
    auto* mover = new GameObject("mover");
    Tweens::MoveX(mover->transform(), 10, 1.0f).SetEase(Ease::Linear);
    first.Advance(0.5f);
    {
        Scene second;
        // A new object joins the scene made last, which the assertion below confirms before the
        // tween relies on it.
        auto* other = new GameObject("other");
        ASSERT_EQ(other->scene(), &second);
        Tweens::MoveX(other->transform(), 4, 1.0f).SetEase(Ease::Linear);
        second.Advance(0.25f);
        EXPECT_NEAR(mover->transform()->position().x, 5, 1e-3) << "moved by the other scene's frames";
        EXPECT_NEAR(other->transform()->position().x, 1, 1e-3);
        first.Advance(0.25f);
        // 5 + 10 * 0.25 = 7.5: the first scene's tween counts only its own 0.5 + 0.25 s.
        EXPECT_NEAR(mover->transform()->position().x, 7.5, 1e-3);
        EXPECT_NEAR(other->transform()->position().x, 1, 1e-3) << "moved by the first scene's frames";
        EXPECT_NEAR(second.clock().time, 0.25, 1e-6);
    }
    // The second scene is destroyed by now. The first one's clock reaches 0.5 + 0.25 + 0.5 = 1.25
    // s, past the end of the 1 s tween.
    first.Advance(0.5f);
    EXPECT_FLOAT_EQ(mover->transform()->position().x, 10);
    EXPECT_NEAR(first.clock().time, 1.25, 1e-6);
}
