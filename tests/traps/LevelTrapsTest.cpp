/*
 * Exercises one-off level traps by touching them with moving colliders or by calling their hit
 * methods directly, then checks the objects, colliders and tweens they change. The base fixture
 * supplies the touching bodies, and a derived one adds a level and a hand for traps that end the
 * game. Components are wired by hand and then given a frame to start before they are used. Traps
 * meant to fire once are hit again after their effects have been undone by hand, so a second
 * firing would show.
 */
#include <memory>

#include "TrapTestSupport.h"
#include "level/DragHand.h"
#include "level/LevelContent.h"
#include "level/LevelSound.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "traps/BayChuotLV200.h"
#include "traps/BoomLv9.h"
#include "traps/CaLv2.h"
#include "traps/Cho162.h"
#include "traps/Cuasobang67.h"
#include "traps/GoiAmThuaThree.h"
#include "traps/Lazelv13.h"
#include "traps/SetAnimationLv68.h"
#include "traps/SungTuyetlv17.h"
#include "traps/tayDamlv10.h"

namespace lqtest {
namespace {

class LevelTrapsTest : public TrapScene {
  protected:
    /// A collider that moves onto `at` one step after it is made, so its contact begins then.
    /// Triggers ride a kinematic body; solid ones a dynamic body pushed toward `at`.
    GameObject* Toucher(const std::string& name, Vector3 at, bool trigger) {
        // The body starts 6 units to the right and stays there for three frames, so that the later
        // move begins a new contact instead of the object being created inside the trap.
        auto* go = Make(name, at + Vector3{6, 0, 0});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->isKinematic = trigger;
        auto* box = go->AddComponent<BoxCollider>();
        box->size = {0.4f, 0.4f, 1};
        box->isTrigger = trigger;
        scene.Frames(3);
        if (trigger) {
            go->transform()->SetPosition(at);
        } else {
            // A solid body is set 1 unit to the right and sent left at 20 units a second, so it
            // runs into the trap through the physics step and makes a real collision.
            go->transform()->SetPosition(at + Vector3{1.0f, 0, 0});
            rb->SetVelocity({-20, 0, 0});
        }
        return go;
    }
    // Whatever the name suggests, the box is solid only when trigger is false; most callers ask
    // for a trigger.
    BoxCollider* Solid(GameObject* go, bool trigger) {
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = trigger;
        return box;
    }
};

// --- bombs ---------------------------------------------------------------------------------

struct Bomb {
    // These are plain pointers to objects living in the scene, kept so the tests can look at each
    // part; the struct owns none of them.
    BoomLv9* boom;
    GameObject* effect;
    GameObject* blast;
    BoxCollider* box;
    SpriteRenderer* sprite;
};

// The sprite, the box and both children are in place before BoomLv9 is added, and none of them is
// assigned to it. The bomb finds them itself, so the children's names and order are best left as
// they are.
Bomb MakeBomb(const std::string& name, Vector3 at) {
    auto* go = new GameObject(name);
    go->transform()->SetPosition(at);
    auto* sr = go->AddComponent<SpriteRenderer>();
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    auto* effect = new GameObject("Effect");
    effect->transform()->SetParent(go->transform(), false);
    effect->transform()->SetLocalScale({1, 1, 1});
    auto* blast = new GameObject("Blast");
    blast->transform()->SetParent(go->transform(), false);
    blast->SetActive(false);
    auto* boom = go->AddComponent<BoomLv9>();
    return {boom, effect, blast, box, sr};
}

TEST_F(LevelTrapsTest, BombChainExplodesEachOnceEvenWhenTheyListEachOther) {
    Bomb a = MakeBomb("BombA", {0, 0, 0}), b = MakeBomb("BombB", {3, 0, 0}),
         c = MakeBomb("BombC", {-3, 0, 0});
    Bomb lone = MakeBomb("BombD", {0, 3, 0});
    auto* show = Make("Crater");
    show->SetActive(false);
    // A lists B, B lists A and C, and C lists B, so the chain has loops. Khoa marks a bomb that
    // has gone off; if it were not set before the neighbours are called, A and B would call each
    // other without end.
    a.boom->bomTrum = {b.boom, nullptr};
    b.boom->bomTrum = {a.boom, c.boom};
    c.boom->bomTrum = {b.boom};
    b.boom->objShow = show;
    // The references are filled in once the bombs have run a frame, so hitting one earlier would
    // work on empty fields.
    scene.Frames(1);
    ASSERT_EQ(a.boom->Effect.get(), a.effect);
    ASSERT_EQ(a.boom->BoxPhu.get(), a.blast);
    ASSERT_EQ(a.boom->boxme.get(), a.box);

    a.boom->HitMe();
    // No frame runs between HitMe and these checks, so the whole chain has to go off within that
    // one call.
    for (const Bomb* x : {&a, &b, &c}) {
        EXPECT_TRUE(x->boom->Khoa) << x->boom->name();
        EXPECT_TRUE(x->blast->activeSelf()) << x->boom->name();
        EXPECT_FALSE(x->box->enabled()) << x->boom->name();
        EXPECT_EQ(x->effect->transform()->localScale(), Vector3(0, 0, 0));
    }
    EXPECT_TRUE(show->activeSelf());
    EXPECT_FALSE(lone.boom->Khoa);
    EXPECT_FALSE(lone.blast->activeSelf());

    // Flash: grows after 0.1 s, bounces to 2 within 0.3 s, then snaps back to nothing.
    RunUntil(Time::timeAsDouble() + 0.05);
    EXPECT_EQ(a.effect->transform()->localScale(), Vector3(0, 0, 0));
    // The waits add up: this looks at about 0.2 s after the blast, inside the growth, and the next
    // one at about 0.5 s, after the flash has snapped back.
    RunUntil(Time::timeAsDouble() + 0.15);
    EXPECT_GT(a.effect->transform()->localScale().x, 0);
    RunUntil(Time::timeAsDouble() + 0.3);
    EXPECT_EQ(a.effect->transform()->localScale(), Vector3(0, 0, 0));
    EXPECT_EQ(a.sprite->color.a, 0);

    // Once gone off, a bomb ignores every later call.
    a.blast->SetActive(false);
    b.boom->No();
    a.boom->HitMe();
    EXPECT_FALSE(a.blast->activeSelf());
}

TEST_F(LevelTrapsTest, BombGoesOffOnTheHandsTriggerTouchOnly) {
    Bomb a = MakeBomb("BombA", {0, 0, 0});
    Bomb b = MakeBomb("BombB", {0, 4, 0});
    scene.Frames(1);
    // The bombs stand 4 units apart, so the stone reaches only B and the hand only A.
    Toucher("Stone", {0, 4, 0}, true);
    scene.Frames(3);
    EXPECT_FALSE(b.boom->Khoa) << "names without \"Hand\" do nothing";
    Toucher("HandFind", {0, 0, 0}, true);
    scene.Frames(3);
    EXPECT_TRUE(a.boom->Khoa);
    EXPECT_TRUE(a.blast->activeSelf());
}

// --- dog and ice window ----------------------------------------------------------------------

class LoseOnceTest : public LevelTrapsTest {
  protected:
    // The base set-up must run first, because the level and hand are created in its scene. Lvme
    // ties the hand to the level, so a loss started by a trap shows up in the level's flags.
    void SetUp() override {
        LevelTrapsTest::SetUp();
        level = Make("Level")->AddComponent<LevelContent>();
        hand = Make("Hand", {}, level->transform())->AddComponent<DragHand>();
        hand->Lvme = level;
    }
    LevelContent* level{};
    DragHand* hand{};
};

TEST_F(LoseOnceTest, DogBitesOnceWithLoseVariantTwo) {
    auto* dog = Make("Dog", {}, level->transform());
    auto* sr = dog->AddComponent<SpriteRenderer>();
    auto* bite = Make("DogBite");
    bite->SetActive(false);
    auto* sleeping = Make("DogSleeping");
    auto* cho = dog->AddComponent<Cho162>();
    cho->sprme = sr;
    cho->Show = {bite, nullptr};
    cho->Off = {sleeping};
    cho->hand = hand;
    scene.Frames(1);

    cho->HitMe();
    EXPECT_TRUE(cho->Check);
    EXPECT_FALSE(sr->enabled());
    EXPECT_TRUE(level->modelClose);
    EXPECT_TRUE(level->BlockLv) << "the hand's Thua ran";
    EXPECT_TRUE(hand->GameOver);
    EXPECT_TRUE(bite->activeSelf());
    EXPECT_FALSE(sleeping->activeSelf());

    // Later hits change nothing.
    sr->SetEnabled(true);
    sleeping->SetActive(true);
    level->modelClose = false;
    cho->HitMe();
    EXPECT_TRUE(sr->enabled());
    EXPECT_TRUE(sleeping->activeSelf());
    EXPECT_FALSE(level->modelClose);
}

TEST_F(LoseOnceTest, IceWindowShattersOnceWithLoseVariantTwo) {
    auto* whole = Make("IceWindow", {}, level->transform());
    auto* broken = Make("IceBroken", {}, level->transform());
    broken->SetActive(false);
    auto* ice = whole->AddComponent<Cuasobang67>();
    ice->Show = broken;
    // Off is the object that carries the component, so the first hit switches off its own owner.
    // The second HitMe is a direct call, which still runs on an inactive object, so Check has to
    // stop it.
    ice->Off = whole;
    ice->hand = hand;
    scene.Frames(1);

    ice->HitMe();
    EXPECT_TRUE(ice->Check);
    EXPECT_TRUE(broken->activeSelf());
    EXPECT_FALSE(whole->activeSelf());
    EXPECT_TRUE(level->modelClose);
    EXPECT_TRUE(level->BlockLv);

    broken->SetActive(false);
    level->modelClose = false;
    ice->HitMe();
    EXPECT_FALSE(broken->activeSelf());
    EXPECT_FALSE(level->modelClose);
}

// --- snow cannon, fist, laser ------------------------------------------------------------------

TEST_F(LevelTrapsTest, SnowCannonBlowsOnEveryTouch) {
    auto* cannon = Make("Cannon", {0, 0, 0});
    auto* box = Solid(cannon, true);
    auto* snow = Make("Snow");
    snow->transform()->SetLocalScale({0.1f, 0.1f, 1});
    auto* gun = cannon->AddComponent<SungTuyetlv17>();
    gun->tuyet = snow;
    gun->boxme = box;
    scene.Frames(1);
    // The touch itself starts the effect. The cannon then disables its own box, which keeps the
    // resting hand from setting it off again.
    Toucher("HandFind", {0, 0, 0}, true);
    scene.Frames(2);
    EXPECT_FALSE(box->enabled());
    RunUntil(Time::timeAsDouble() + 0.3);
    // The tween also takes z from 1 to 0, so the target is compared on all three axes.
    EXPECT_EQ(snow->transform()->localScale(), Vector3(0.98f, 0.95f, 0));

    // No guard: a later call starts the tween again toward the same scale.
    snow->transform()->SetLocalScale({0.5f, 0.5f, 1});
    box->SetEnabled(true);
    gun->HitMe();
    EXPECT_FALSE(box->enabled());
    RunUntil(Time::timeAsDouble() + 0.3);
    EXPECT_EQ(snow->transform()->localScale(), Vector3(0.98f, 0.95f, 0));
}

TEST_F(LevelTrapsTest, FistPunchesAndIsArmedAgainAfterPointSevenSeconds) {
    auto* base = Make("FistBase", {0, 0, 0});
    auto* box = Solid(base, true);
    auto* rest = Make("Rest", {0, 0, 0});
    auto* out = Make("Out", {0, 2, 0});
    auto* fist = Make("Fist", {0, 0, 0});
    auto* td = base->AddComponent<tayDamlv10>();
    td->posDow = rest;
    td->PosUp = out;
    td->TayDam = fist;
    scene.Frames(1);
    ASSERT_EQ(td->boxme.get(), box);

    GameObject* hand = Toucher("HandFind", {0, 0, 0}, true);
    // Stepping one frame at a time finds the exact frame of the touch, from which the later times
    // are counted. The 5 s limit ends the loop if the touch never comes, and the assertion then
    // reports it.
    while (!td->CheckVa && Time::timeAsDouble() < 5)
        scene.Step(1.0f / 60.0f);
    ASSERT_TRUE(td->CheckVa);
    const double touched = Time::timeAsDouble();
    EXPECT_FALSE(box->enabled());
    // Away again: a hand still inside when the collider comes back on would set it off at once.
    hand->transform()->SetPosition({9, 9, 0});

    // Times are whole frames after the touch.
    RunUntil(touched + 0.48);
    EXPECT_EQ(fist->transform()->position(), Vector3(0, 0, 0)) << "waits 0.5 s";
    // If this call restarted the punch, the fist would still be waiting at 0.60 s and the checks
    // below would fail.
    td->HitMe(); // ignored while punching
    RunUntil(touched + 0.60);
    EXPECT_NEAR(fist->transform()->position().y, 2, 1e-4) << "out in 0.1 s";
    // The timeline is 0.5 s of waiting, 0.1 s out and 0.1 s back. Just after 0.60 s the fist has
    // turned round but is still more than halfway out.
    RunUntil(touched + 0.61);
    EXPECT_GT(fist->transform()->position().y, 1.0f);
    EXPECT_TRUE(td->CheckVa);
    EXPECT_FALSE(box->enabled());
    RunUntil(touched + 0.68);
    EXPECT_TRUE(td->CheckVa) << "still on its way back";
    RunUntil(touched + 0.70);
    EXPECT_FALSE(td->CheckVa);
    EXPECT_TRUE(box->enabled());
    EXPECT_EQ(fist->transform()->position(), Vector3(0, 0, 0));
    scene.Frames(3);
    EXPECT_FALSE(td->CheckVa) << "nothing touches it now";

    td->HitMe();
    EXPECT_TRUE(td->CheckVa) << "armed again";
}

struct LaserCase {
    const char* name;
    bool trigger;
    bool reacts;
};

class LaserTest : public LevelTrapsTest, public ::testing::WithParamInterface<LaserCase> {};

// The two contact kinds look for different spellings: a trigger contact reacts to "Hand" and a
// collision to "hand". Swapping the contact kind therefore reverses the result for both names.
TEST_P(LaserTest, NameTestDependsOnContactKind) {
    const LaserCase k = GetParam();
    auto* emitter = Make("Laser", {0, 0, 0});
    auto* box = Solid(emitter, k.trigger);
    box->size = {0.5f, 3, 1};
    auto* lightGo = Make("Warning");
    auto* warn = lightGo->AddComponent<SpriteRenderer>();
    // The two sprites are equally empty, so the final comparison is about which object the
    // renderer holds, not what it shows.
    auto off = std::make_shared<Sprite>(), on = std::make_shared<Sprite>();
    warn->sprite = off;
    auto* laser = emitter->AddComponent<Lazelv13>();
    laser->DenBao = warn;
    laser->spr = on;
    scene.Frames(1);
    Toucher(k.name, {0, 0, 0}, k.trigger);
    // The solid toucher has a gap of 0.55 units to cross (1 minus the half widths 0.25 and 0.2),
    // which takes about 0.03 s at its speed, so ten frames leave plenty of room.
    scene.Frames(10);
    EXPECT_EQ(warn->sprite, k.reacts ? on : off);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LaserTest,
    ::testing::Values(LaserCase{"HandFind", true, true}, LaserCase{"handTip", true, false},
                      LaserCase{"handTip", false, true}, LaserCase{"HandFind", false, false}),
    [](const auto& info) {
        return std::string(info.param.name) + (info.param.trigger ? "Trigger" : "Collision");
    });

// --- kitchen fish ------------------------------------------------------------------------------

TEST_F(LevelTrapsTest, KitchenFishSwitchesCollidersAtItsThresholds) {
    auto* tank = Make("Tank");
    auto* fishGo = Make("Fish", {}, tank->transform());
    auto* low = Solid(Make("LowBox"), true);
    auto* high = Solid(Make("HighBox"), true);
    low->SetEnabled(false);
    high->SetEnabled(false);
    auto* fish = fishGo->AddComponent<CaLv2>();
    fish->y = 1;
    fish->delaymove = 0.5f;
    // Entries pair up by index with boxx: the low box comes on at 0.5 and goes off at 0.2, the
    // high one at 0.8 and 0.7. The gap between the two heights keeps a box on for a while as the
    // fish sinks.
    fish->mocShowUp = {0.5f, 0.8f};
    fish->mocShowDow = {0.2f, 0.7f};
    fish->boxx = {low, high};
    scene.Frames(1);
    EXPECT_EQ(fish->yStart, 0);

    // First leg: 2 s upside down where it started.
    RunUntil(0.6);
    EXPECT_EQ(fishGo->transform()->localScale(), Vector3(1, -1, 0));
    EXPECT_TRUE(fish->contac);
    RunUntil(2.5);
    EXPECT_EQ(fishGo->transform()->localPosition().y, 0);

    // Rising to y facing up: each collider comes on at its own threshold.
    auto riseUntil = [&](float y) {
        // The time limit keeps a fish that never gets there from hanging the test; the checks
        // after the call then fail instead.
        while (fishGo->transform()->localPosition().y < y && Time::timeAsDouble() < 6)
            scene.Step(1.0f / 60.0f);
    };
    riseUntil(0.45f);
    EXPECT_EQ(fishGo->transform()->localScale().y, 1);
    EXPECT_FALSE(low->enabled());
    riseUntil(0.55f);
    // One more frame gives the fish an update that sees the height it has just passed.
    scene.Frames(1);
    EXPECT_TRUE(low->enabled());
    EXPECT_FALSE(high->enabled());
    riseUntil(0.85f);
    scene.Frames(1);
    EXPECT_TRUE(high->enabled());

    // Sinking: each goes off at its own lower threshold; the low one stays on down to 0.2.
    RunUntil(4.6);
    EXPECT_EQ(fishGo->transform()->localScale().y, -1);
    auto sinkUntil = [&](float y) {
        while (fishGo->transform()->localPosition().y > y && Time::timeAsDouble() < 9)
            scene.Step(1.0f / 60.0f);
    };
    // 0.75 is below the height that switched the high box on but above its 0.7 for going off, so
    // it must still be on.
    sinkUntil(0.75f);
    EXPECT_TRUE(high->enabled());
    sinkUntil(0.65f);
    scene.Frames(1);
    EXPECT_FALSE(high->enabled());
    EXPECT_TRUE(low->enabled());
    sinkUntil(0.25f);
    EXPECT_TRUE(low->enabled());
    sinkUntil(0.15f);
    scene.Frames(1);
    EXPECT_FALSE(low->enabled());

    // And round again: upside down at the bottom, then rising at 6.5 s.
    RunUntil(6.6);
    EXPECT_EQ(fishGo->transform()->localScale().y, 1);
}

// switches tells whether the collider is expected to change, not whether it ends up on.
struct FishScaleCase {
    float scaleY;
    bool switches;
};

class FishBeforeFirstMove : public LevelTrapsTest, public ::testing::WithParamInterface<FishScaleCase> {};

TEST_P(FishBeforeFirstMove, SwitchesOnlyWithAnExactTemplateScale) {
    auto* fishGo = Make("Fish");
    fishGo->transform()->SetLocalPosition({0, 0.6f, 0});
    fishGo->transform()->SetLocalScale({1, GetParam().scaleY, 1});
    auto* box = Solid(Make("Box"), true);
    // The box starts in the state opposite to the one the fish would set, so a switch can be told
    // from no switch.
    box->SetEnabled(GetParam().scaleY < 0);
    auto* fish = fishGo->AddComponent<CaLv2>();
    // The 5 s delay outlasts the ten frames, so the fish still has its template scale when the
    // colliders are checked.
    fish->delaymove = 5;
    fish->mocShowUp = {0.5f};
    fish->mocShowDow = {0.7f};
    fish->boxx = {box};
    scene.Frames(10);
    // At height 0.6 an upright fish is past 0.5 and turns the box on, while one with scale -1 is
    // below 0.7 and turns it off. With -0.99 nothing switches, so the box that started on stays
    // on.
    bool expected = GetParam().scaleY < 0 ? !GetParam().switches : GetParam().switches;
    EXPECT_EQ(box->enabled(), expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, FishBeforeFirstMove,
                         ::testing::Values(FishScaleCase{1, true}, FishScaleCase{-1, true},
                                           FishScaleCase{0.5f, false}, FishScaleCase{-0.99f, false}));

// --- set-up components -------------------------------------------------------------------------

TEST_F(LevelTrapsTest, MouseTrapsShowingTheComparedSpriteAreHidden) {
    // Both sprites are blank, so a trap can be recognised only by sharing the very object given as
    // sprSoSanh.
    auto sprung = std::make_shared<Sprite>(), armed = std::make_shared<Sprite>();
    auto* t1 = Make("Trap1")->AddComponent<SpriteRenderer>();
    auto* t2 = Make("Trap2")->AddComponent<SpriteRenderer>();
    auto* t3 = Make("Trap3")->AddComponent<SpriteRenderer>();
    t1->sprite = sprung;
    t2->sprite = armed;
    t3->sprite = sprung;
    auto* set = Make("MouseTraps")->AddComponent<BayChuotLV200>();
    set->BayChuotOff = {t1, t2, nullptr, t3};
    set->sprSoSanh = sprung;
    EXPECT_TRUE(t1->gameObject()->activeSelf()) << "acts when it starts, not when made";
    scene.Frames(1);
    EXPECT_FALSE(t1->gameObject()->activeSelf());
    EXPECT_TRUE(t2->gameObject()->activeSelf());
    EXPECT_FALSE(t3->gameObject()->activeSelf());
}

TEST_F(LevelTrapsTest, ThirdFailSoundIsChosenWhenTheObjectIsEnabled) {
    auto* sound = Make("LevelSound")->AddComponent<LevelSound>();
    auto* go = Make("FrozenPose");
    go->SetActive(false);
    auto* three = go->AddComponent<GoiAmThuaThree>();
    three->amthanh = sound;
    scene.Frames(1);
    EXPECT_FALSE(sound->CheckSound3);
    // No frame runs between enabling the object and the check, so the sound has to be chosen
    // during activation itself.
    go->SetActive(true);
    EXPECT_TRUE(sound->CheckSound3);
}

TEST_F(LevelTrapsTest, SetAnimationPlaysEachNameOnceWhenEnabled) {
    auto data = std::make_shared<SkeletonData>();
    for (const char* n : {"idle", "moo", "peck"})
        data->animations[n] = SkeletonData::Animation{n, 1.0f, {}};
    auto* cow = Make("Cow")->AddComponent<SkeletonAnimation>();
    auto* hen = Make("Hen")->AddComponent<SkeletonAnimation>();
    for (auto* s : {cow, hen}) {
        s->skeletonData = data;
        // Both start on a looping "idle", so the later checks can see the name change as well as
        // the loop being dropped.
        s->SetAnimation(0, "idle", true);
    }
    auto* go = Make("Animals");
    go->SetActive(false);
    auto* set = go->AddComponent<SetAnimationLv68>();
    set->Chay = {cow, nullptr, hen};
    // Names belong to skeletons by index, and the empty slot still uses up its name. If nulls were
    // dropped first, the hen would be given "unused", which the skeleton data does not contain.
    set->nameAnim = {"moo", "unused", "peck"};
    go->SetActive(true);
    EXPECT_EQ(cow->AnimationName(), "moo");
    EXPECT_EQ(hen->AnimationName(), "peck");
    EXPECT_FALSE(cow->loop);
    EXPECT_FALSE(hen->loop);
}

} // namespace
} // namespace lqtest
