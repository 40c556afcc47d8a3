/*
 * Drives three timed traps on the scene's clock and checks when their state flag, sprite colour
 * and hazard colliders change. The first tests look just before and just after each expected
 * switch, which pins both the moment and the order of the effects. LampOnOff and SmokeLv18 move
 * their colliders 0.2 s after the switch and count the next wait from that later step, while
 * LampTrap switches its colliders at once. The last suite sets the optional timing fields and
 * records each collider flip during the first 11 seconds.
 */
#include "TrapTestSupport.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/SpriteRenderer.h"
#include "traps/LampOnOff.h"
#include "traps/LampTrap.h"
#include "traps/SmokeLv18.h"

#include <vector>

namespace lqtest {
namespace {

class LampTest : public TrapScene {
  protected:
    SpriteRenderer* Light(const std::string& name, Color c) {
        auto* sr = Make(name)->AddComponent<SpriteRenderer>();
        sr->color = c;
        return sr;
    }
    // The box is a trigger in every test; what varies is whether it starts enabled, which must
    // suit the trap's own starting state.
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

    // 3.1 s lies between the switch at 3.0 s and the collider step at 3.2 s, so the flag has
    // changed while the beam is still on.
    RunUntil(3.1);
    EXPECT_FALSE(lamp->contac);
    EXPECT_LT(l1->color.a, 1);
    EXPECT_GT(l1->color.a, 0);
    EXPECT_EQ(l1->color.r, 1);
    EXPECT_EQ(l1->color.g, 1) << "the fade writes white";
    EXPECT_TRUE(box->enabled()) << "the collider follows 0.2 s late";

    RunUntil(3.3);
    EXPECT_FALSE(box->enabled());

    // Both lamps end as transparent white, so the orange and green they started with are gone for
    // good and do not return when the lamp lights again.
    RunUntil(4.1);
    EXPECT_EQ(l1->color, Color(1, 1, 1, 0));
    EXPECT_EQ(l2->color, Color(1, 1, 1, 0));

    // Next switch: 3 s after the collider step, i.e. 6.2 s after the start.
    RunUntil(6.15);
    EXPECT_FALSE(lamp->contac);
    // The lamp switched at 6.2 s and the collider is due at 6.4 s, so for a moment the lamp counts
    // as lit while its beam is still off.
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

// The first switch comes at 4.0 s and the colliders follow at 4.2 s. The next 3 s wait starts
// there, giving a switch at 7.2 s, colliders at 7.4 s and the third switch at 10.4 s.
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
        // One collider goes into the single field and one into the list, to show that both are
        // driven. The null entry must be passed over.
        smoke->listBoxNvp = {extra, nullptr};
    }
    // While clear the guarded colliders are on by default, off when reversed.
    auto expectGuarded = [&](bool on, const char* when) {
        // Without colliders both pointers are null, so the helper has to return before it reads
        // them.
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
    // Both boxes start enabled in either mode. In the default mode this step turns them off; in
    // the reversed mode it leaves them on, and the first visible change comes at 7.4 s.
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
                             // The suffixes give each of the three parameter sets its own name,
                             // which gtest requires within a suite.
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
    // There are two lamps and three collider slots, so the lists need not match in length. The
    // null in the middle must not keep HotB, which comes after it, from switching.
    row->colliderLamp = {ca, nullptr, cb};

    RunUntil(2.95);
    EXPECT_FALSE(row->isOn);
    EXPECT_FALSE(ca->enabled());

    RunUntil(3.05);
    EXPECT_TRUE(row->isOn);
    EXPECT_TRUE(ca->enabled() && cb->enabled()) << "colliders switch at once";
    EXPECT_LT(a->color.a, 1);

    RunUntil(3.4);
    // Only alpha has changed: the fade keeps each lamp's own red, green and blue, unlike the guard
    // lamp, which turns white.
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

// The optional rhythm fields: each trap's hazard collider, watched frame by frame, flips at the
// times its fields give; a field left negative falls back to the single wait it had before.
struct RhythmCase {
    // The name becomes the test's name, so it must be unique in the suite and made of characters
    // gtest accepts there.
    const char* name;
    enum Kind { Row, Guard, Smoke, SmokeReversed } kind;
    float first, a, b; // Row: timeFirst/timeOn/timeOff; Guard: timeFirst/timeLit/timeDark;
                       // Smoke: timeOffStart/timeShown/timeClear (negative: not set)
    std::vector<double> flips;
};

class RhythmTest : public LampTest, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(RhythmTest, HazardFlipsOnItsOwnSchedule) {
    const RhythmCase& k = GetParam();
    auto* sprite = Light("Look", {1, 1, 1, 0});
    BoxCollider* hazard = nullptr;
    switch (k.kind) {
    case RhythmCase::Row: {
        // The hazard starts in the state its trap begins with: off for the dark row, on for the
        // lit guard, and on for smoke unless reversed. A wrong start would shift or hide the first
        // flip.
        hazard = Box("Hot", false);
        auto* row = Make("Row")->AddComponent<LampTrap>();
        row->objLamp = {sprite};
        row->colliderLamp = {hazard};
        row->timeFirst = k.first;
        row->timeOn = k.a;
        row->timeOff = k.b;
        break;
    }
    case RhythmCase::Guard: {
        hazard = Box("Beam", true);
        auto* lamp = Make("Lamp")->AddComponent<LampOnOff>();
        lamp->DenBao = {sprite};
        lamp->boxNvp = hazard;
        lamp->timeFirst = k.first;
        lamp->timeLit = k.a;
        lamp->timeDark = k.b;
        break;
    }
    case RhythmCase::Smoke:
    case RhythmCase::SmokeReversed: {
        bool reversed = k.kind == RhythmCase::SmokeReversed;
        hazard = Box("Laser", !reversed);
        auto* smoke = Make("Smoke")->AddComponent<SmokeLv18>();
        smoke->DenBao = sprite;
        smoke->listBoxNvp = {hazard};
        smoke->DaoChieu = reversed;
        // A negative value leaves timeOffStart at its own default, which the default case shows to
        // be a 4 s wait. The other fields are handed over as they are, negative or not.
        if (k.first >= 0) smoke->timeOffStart = k.first;
        smoke->timeShown = k.a;
        smoke->timeClear = k.b;
        break;
    }
    }
    std::vector<double> seen;
    // The state is read before the first step, so a flip in the very first frame is counted too,
    // as RowLitAtOnce needs with its flip at 0.
    bool was = hazard->enabled();
    while (Time::timeAsDouble() < 11.0) {
        scene.Step(1.0f / 60.0f);
        if (hazard->enabled() != was) {
            was = hazard->enabled();
            seen.push_back(Time::timeAsDouble());
        }
    }
    // This has to stop the test on a mismatch, because the loop below indexes the expected flips
    // by the number seen.
    ASSERT_EQ(seen.size(), k.flips.size()) << ::testing::PrintToString(seen);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], k.flips[i], 0.05) << "flip " << i;
}

// The lists hold the flips up to 11 s. GuardUnevenWithPhase: dark at 0.5, beam off at 0.7; 2 s of
// dark counted from there end at 2.7, beam on at 2.9; 1 s lit ends at 3.9, beam off at 4.1.
// SmokeOnlyShownSpell: the first step is at 4.2, then 5 s shown plus 0.2 s give 9.4, and the next
// flip falls after the end.
INSTANTIATE_TEST_SUITE_P(
    Rhythm, RhythmTest,
    ::testing::Values(
        RhythmCase{"RowDefault", RhythmCase::Row, -1, -1, -1, {3, 6, 9}},
        RhythmCase{
            "RowUnevenWithPhase", RhythmCase::Row, 0.5f, 1, 2, {0.5, 1.5, 3.5, 4.5, 6.5, 7.5, 9.5, 10.5}},
        // Without a first wait the row waits out the dark it starts in.
        RhythmCase{"RowOnlyLitSpell", RhythmCase::Row, -1, 1, -1, {3, 4, 7, 8}},
        RhythmCase{"RowLitAtOnce", RhythmCase::Row, 0, 1.6f, 2.6f, {0, 1.6, 4.2, 5.8, 8.4, 10}},
        RhythmCase{"GuardDefault", RhythmCase::Guard, -1, -1, -1, {3.2, 6.4, 9.6}},
        // The beam follows each switch 0.2 s late and each wait starts then.
        RhythmCase{
            "GuardUnevenWithPhase", RhythmCase::Guard, 0.5f, 1, 2, {0.7, 2.9, 4.1, 6.3, 7.5, 9.7, 10.9}},
        RhythmCase{"GuardOnlyDarkSpell", RhythmCase::Guard, -1, -1, 1, {3.2, 4.4, 7.6, 8.8}},
        RhythmCase{"SmokeDefault", RhythmCase::Smoke, -1, -1, -1, {4.2, 7.4, 10.6}},
        RhythmCase{"SmokeUneven", RhythmCase::Smoke, 1, 2, 1, {1.2, 3.4, 4.6, 6.8, 8.0, 10.2}},
        RhythmCase{
            "SmokeUnevenReversed", RhythmCase::SmokeReversed, 1, 2, 1, {1.2, 3.4, 4.6, 6.8, 8.0, 10.2}},
        RhythmCase{"SmokeOnlyShownSpell", RhythmCase::Smoke, -1, 5, -1, {4.2, 9.4}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lqtest
