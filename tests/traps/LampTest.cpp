#include "TrapTestSupport.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "traps/LampOnOff.h"
#include "traps/LampTrap.h"
#include "traps/SmokeLv18.h"

namespace lqtest {
namespace {

class LampTest : public TrapScene {
  protected:
    SpriteRenderer* Light(const std::string& name, Color c) {
        auto* sr = Make(name)->AddComponent<SpriteRenderer>();
        sr->color = c;
        return sr;
    }
    BoxCollider* Box(const std::string& name, bool enabled) {
        auto* box = Make(name)->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->SetEnabled(enabled);
        return box;
    }
};

TEST_F(LampTest, GuardLampLitThenDarkThenLitWithLateCollider) {
    auto* l1 = Light("Glow1", {1, 0.5f, 0, 1});
    auto* l2 = Light("Glow2", {0, 1, 0, 1});
    auto* box = Box("Beam", true);
    auto* lamp = Make("Lamp")->AddComponent<LampOnOff>();
    lamp->DenBao = {l1, nullptr, l2}; // an empty entry is skipped
    lamp->boxNvp = box;

    RunUntil(2.95);
    EXPECT_TRUE(lamp->contac);
    EXPECT_EQ(l1->color, Color(1, 0.5f, 0, 1)) << "the template's look holds until the first switch";
    EXPECT_TRUE(box->enabled());

    RunUntil(3.1);
    EXPECT_FALSE(lamp->contac);
    EXPECT_LT(l1->color.a, 1);
    EXPECT_GT(l1->color.a, 0);
    EXPECT_EQ(l1->color.r, 1);
    EXPECT_EQ(l1->color.g, 1) << "the fade writes white";
    EXPECT_TRUE(box->enabled()) << "the collider follows 0.2 s late";

    RunUntil(3.3);
    EXPECT_FALSE(box->enabled());

    RunUntil(4.1);
    EXPECT_EQ(l1->color, Color(1, 1, 1, 0));
    EXPECT_EQ(l2->color, Color(1, 1, 1, 0));

    // Next switch: 3 s after the collider step, i.e. 6.2 s after the start.
    RunUntil(6.15);
    EXPECT_FALSE(lamp->contac);
    RunUntil(6.3);
    EXPECT_TRUE(lamp->contac);
    EXPECT_FALSE(box->enabled());
    RunUntil(6.5);
    EXPECT_TRUE(box->enabled());
    RunUntil(7.4);
    EXPECT_EQ(l2->color, Color(1, 1, 1, 1));
}

struct SmokeCase {
    bool reversed;
    bool withColliders;
};

class SmokeTest : public LampTest, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(SmokeTest, FirstSwitchAtFourThenEveryThreePointTwo) {
    const SmokeCase k = GetParam();
    auto* cloud = Light("Cloud", {0.3f, 0.3f, 0.3f, 0});
    auto* smoke = Make("Smoke")->AddComponent<SmokeLv18>();
    smoke->DenBao = cloud;
    smoke->DaoChieu = k.reversed;
    BoxCollider *main = nullptr, *extra = nullptr;
    if (k.withColliders) {
        main = Box("Laser1", true);
        extra = Box("Laser2", true);
        smoke->boxNvp = main;
        smoke->listBoxNvp = {extra, nullptr};
    }
    // While clear the guarded colliders are on by default, off when reversed.
    auto expectGuarded = [&](bool on, const char* when) {
        if (!k.withColliders) return;
        EXPECT_EQ(main->enabled(), on) << when;
        EXPECT_EQ(extra->enabled(), on) << when;
    };

    RunUntil(3.95);
    EXPECT_FALSE(smoke->contac);
    EXPECT_EQ(cloud->color.a, 0);

    RunUntil(4.1);
    EXPECT_TRUE(smoke->contac);
    EXPECT_GT(cloud->color.a, 0);
    EXPECT_EQ(cloud->color.r, 1);
    expectGuarded(true, "not before 4.2 s");

    RunUntil(4.3);
    expectGuarded(k.reversed, "4.3 s");

    RunUntil(5.1);
    EXPECT_EQ(cloud->color.a, 1);

    RunUntil(7.15);
    EXPECT_TRUE(smoke->contac);
    RunUntil(7.3);
    EXPECT_FALSE(smoke->contac);
    EXPECT_LT(cloud->color.a, 1);
    expectGuarded(k.reversed, "7.3 s");
    RunUntil(7.5);
    expectGuarded(!k.reversed, "7.5 s");
    RunUntil(8.4);
    EXPECT_EQ(cloud->color.a, 0);
    RunUntil(10.5);
    EXPECT_TRUE(smoke->contac) << "third switch at 10.4 s";
}

INSTANTIATE_TEST_SUITE_P(Smoke, SmokeTest,
                         ::testing::Values(SmokeCase{false, true}, SmokeCase{true, true},
                                           SmokeCase{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.reversed ? "Reversed" : "Default") +
                                    (info.param.withColliders ? "" : "NoColliders");
                         });

TEST_F(LampTest, LampRowBlinksEveryThreeSecondsKeepingColour) {
    auto* a = Light("LampA", {0.2f, 0.4f, 0.6f, 0});
    auto* b = Light("LampB", {0.9f, 0.1f, 0.1f, 0});
    auto* ca = Box("HotA", false);
    auto* cb = Box("HotB", false);
    auto* row = Make("Row")->AddComponent<LampTrap>();
    row->objLamp = {a, b};
    row->colliderLamp = {ca, nullptr, cb};

    RunUntil(2.95);
    EXPECT_FALSE(row->isOn);
    EXPECT_FALSE(ca->enabled());

    RunUntil(3.05);
    EXPECT_TRUE(row->isOn);
    EXPECT_TRUE(ca->enabled() && cb->enabled()) << "colliders switch at once";
    EXPECT_LT(a->color.a, 1);

    RunUntil(3.4);
    EXPECT_EQ(a->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(b->color, Color(0.9f, 0.1f, 0.1f, 1));

    RunUntil(6.05);
    EXPECT_FALSE(row->isOn);
    EXPECT_FALSE(ca->enabled() || cb->enabled());
    RunUntil(6.4);
    EXPECT_EQ(a->color, Color(0.2f, 0.4f, 0.6f, 0));

    RunUntil(8.95);
    EXPECT_FALSE(row->isOn);
    RunUntil(9.05);
    EXPECT_TRUE(row->isOn);
    EXPECT_TRUE(ca->enabled());
}

} // namespace
} // namespace lqtest
