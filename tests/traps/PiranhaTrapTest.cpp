/*
 * Steps a fish through its leap between two height markers and checks direction, mirrored scale,
 * collider and sprite along the way. Build puts the markers at 1 and -1 with the water line at 0
 * and lets each test choose the fish's starting height. Game time only moves forward, so the
 * checks within a test have to stay in time order.
 */
#include <memory>

#include "TrapTestSupport.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "traps/PiranhaTrap.h"

namespace lqtest {
namespace {

class PiranhaTest : public TrapScene {
  protected:
    // At speed 1 the markers are 2 s apart, with the water line crossed halfway.
    void Build(float fishY) {
        up = Make("Up", {0, 1, 0});
        down = Make("Down", {0, -1, 0});
        water = Make("Water", {0, 0, 0});
        auto* fishGo = Make("Fish", {0, fishY, 0});
        fish = fishGo->AddComponent<SpriteRenderer>();
        fish->sprite = s1;
        box = fishGo->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Starts switched off, so finding it on later proves that the trap did it.
        box->SetEnabled(false);
        trap = Make("Pond")->AddComponent<PiranhaTrap>();
        trap->posUp = up;
        trap->posDown = down;
        trap->posZero = water;
        trap->fish = fish;
        trap->fishSprite1 = s1;
        trap->fishSprite2 = s2;
        trap->fishCollider = box;
        trap->moveSpeed = 1;
    }
    float FishY() const { return fish->transform()->position().y; }
    float FishScaleY() const { return fish->transform()->localScale().y; }

    std::shared_ptr<Sprite> s1 = std::make_shared<Sprite>(), s2 = std::make_shared<Sprite>();
    GameObject *up{}, *down{}, *water{};
    SpriteRenderer* fish{};
    BoxCollider* box{};
    PiranhaTrap* trap{};
};

TEST_F(PiranhaTest, LeapsTurnsRestsAndGuardsAboveTheWater) {
    Build(-1);
    RunUntil(1.95);
    EXPECT_FLOAT_EQ(FishY(), -1) << "idle for delayMove";

    // Starts at 2 s (+1 frame), rising at 1 unit/s; collider on once above the water line.
    RunUntil(2.9);
    EXPECT_EQ(trap->direction, 1);
    EXPECT_LT(FishY(), 0);
    EXPECT_FALSE(box->enabled());
    // From -1 at 1 unit/s the fish crosses 0 at about 3 s, between the two checks.
    RunUntil(3.1);
    EXPECT_GT(FishY(), 0);
    EXPECT_TRUE(box->enabled());

    // Turns at posUp: sinking, upside down; collider stays on until it is back under water.
    RunUntil(4.1);
    EXPECT_EQ(trap->direction, -1);
    EXPECT_EQ(FishScaleY(), -1);
    RunUntil(4.9);
    EXPECT_GT(FishY(), 0);
    EXPECT_TRUE(box->enabled());
    RunUntil(5.1);
    EXPECT_LT(FishY(), 0);
    EXPECT_FALSE(box->enabled());

    // At posDown it turns back and rests 2 s: no movement, no sprite swap, no timer change.
    RunUntil(6.1);
    ASSERT_EQ(trap->direction, 1);
    EXPECT_EQ(FishScaleY(), 1);
    // Sampled just after the arrival near 6 s; all three values must hold until the rest ends near
    // 8 s.
    float restY = FishY();
    auto restSprite = fish->sprite;
    float restTimer = trap->currentTime;
    RunUntil(7.95);
    EXPECT_FLOAT_EQ(FishY(), restY);
    EXPECT_EQ(fish->sprite, restSprite);
    EXPECT_FLOAT_EQ(trap->currentTime, restTimer);
    RunUntil(8.3);
    EXPECT_GT(FishY(), restY + 0.1f);
}

TEST_F(PiranhaTest, SpriteAlternatesEveryQuarterSecondWhileMoving) {
    Build(-1);
    // In the 1.5 s sampled the fish moves only 0.15 units, so no turn or rest breaks the rhythm of
    // the swaps.
    trap->moveSpeed = 0.1f; // stays between the markers for the whole sample
    RunUntil(2.01);
    std::vector<double> swaps;
    auto last = fish->sprite;
    while (Time::timeAsDouble() < 3.5) {
        scene.Step(1.0f / 60.0f);
        // A swap is noticed at the end of its frame, so each interval may be off by one frame,
        // which the tolerance below allows.
        if (fish->sprite != last) {
            swaps.push_back(Time::timeAsDouble());
            last = fish->sprite;
        }
    }
    // 1.5 s has room for about six swaps; five allows for one falling outside the sample.
    ASSERT_GE(swaps.size(), 5u);
    // Counting from s1, an odd number of swaps must end on s2.
    EXPECT_EQ(fish->sprite, swaps.size() % 2 ? s2 : s1);
    for (size_t i = 1; i < swaps.size(); ++i)
        EXPECT_NEAR(swaps[i] - swaps[i - 1], 0.25, 1.0 / 60 + 1e-6);
}

TEST_F(PiranhaTest, FishAbovePosUpWhileRisingTurnsAtOnce) {
    // The fish starts one unit above posUp, so the turn has to come from a comparison of heights
    // and not from meeting the marker exactly.
    Build(2);
    RunUntil(2.05);
    EXPECT_EQ(trap->direction, -1);
    EXPECT_EQ(FishScaleY(), -1);
    EXPECT_LT(FishY(), 2);
}

} // namespace
} // namespace lqtest
