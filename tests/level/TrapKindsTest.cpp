/*
 * Runs trap and target kinds one at a time, each on a small object built for the purpose. Make()
 * configures the component while its object is inactive, then activates it and steps one frame, so
 * a test receives a component that has already started. From there the tests call HitMe() or
 * OnTriggerEnter() directly and advance the clock to follow switches, moves and pulses. The target
 * tests add an inactive hand, whose GameOver flag records whether a counting target has been
 * satisfied.
 */
#include "LevelTestSupport.h"

#include "game/GameController.h"
#include "level/DragHand.h"
#include "level/TargetEffect.h"
#include "level/TrapGameEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Sprite.h"

using namespace lq;
using namespace lq::test;

namespace {

// The tests compare shared pointers, so the path is only a label and no image is needed.
std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->path = name;
    return s;
}

class TrapKinds : public SceneTest {
  protected:
    // A trap object built inactive, configured by `setup`, then shown and started.
    template <class T, class F> T* Make(const std::string& name, F setup, Vector3 scale = {1, 1, 1}) {
        auto* go = new GameObject(name);
        go->SetActive(false);
        // Set before activation because the pulsing trap picks its first direction from the scale
        // it starts with.
        go->transform()->SetLocalScale(scale);
        auto* c = go->AddComponent<T>();
        // Runs while the object is inactive, so references and extra components are in place
        // before the trap wakes.
        setup(*c, go);
        go->SetActive(true);
        scene.Step(kFrame);
        return c;
    }
    // The trigger is passed to OnTriggerEnter by hand, so its position need not overlap anything.
    BoxCollider* ColliderOn(const std::string& name) {
        auto* go = new GameObject(name);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        return box;
    }
};

} // namespace

// --- traps ---

TEST_F(TrapKinds, SwitchSpriteShowsTheFirstPictureFirstThenAlternates) {
    // The renderer begins with a third picture, so seeing the first one right after the start
    // proves that the trap put it there.
    auto a = NamedSprite("a"), b = NamedSprite("b"), other = NamedSprite("other");
    SpriteRenderer* sr = nullptr;
    Make<TrapGameEffect>("sign", [&](TrapGameEffect& t, GameObject* go) {
        sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = other;
        t.trap = TRAP_ALL::SWITCHSPRITE;
        t.Sprme = sr;
        t.spr1 = a;
        t.spr2 = b;
        t.speed = 0.5f;
    });
    EXPECT_EQ(sr->sprite, a);
    // The checks at about 0.45, 0.55 and 1.05 s lie on either side of the 0.5 s switches.
    scene.Advance(0.45f);
    EXPECT_EQ(sr->sprite, a);
    scene.Advance(0.1f);
    EXPECT_EQ(sr->sprite, b);
    scene.Advance(0.5f);
    EXPECT_EQ(sr->sprite, a);
}

TEST_F(TrapKinds, MovingTrapCycleIgnoresHitsUntilTwiceItsSpeedPlusATenth) {
    GameObject* mover = Child(nullptr, "mover", {0, 0, 0});
    GameObject* p1 = Child(nullptr, "p1", {4, 0, 0});
    GameObject* p2 = Child(nullptr, "p2", {0, 2, 0});
    auto* trap = Make<TrapGameEffect>("guard", [&](TrapGameEffect& t, GameObject*) {
        t.trap = TRAP_ALL::TRAPMOVE;
        t.objMove = {mover->transform()};
        t.pos1 = {p1->transform()};
        t.pos2 = {p2->transform()};
        // For this kind speed is the duration of one leg in seconds, so a larger value makes the
        // trap slower.
        t.speed = 1.0f;
    });
    trap->HitMe();
    EXPECT_TRUE(trap->Block);
    scene.Advance(0.5f);
    trap->HitMe(); // ignored: no restart, no reversal
    // At 1.05 s the mover must be at the first point. Had the second hit restarted the move at 0.5
    // s, it would still be on its way.
    scene.Advance(0.55f);
    EXPECT_EQ(mover->transform()->position(), (Vector3{4, 0, 0}));
    scene.Advance(0.1f); // 1.15 s: the way back has started
    EXPECT_LT(mover->transform()->position().x, 4);
    scene.Advance(0.9f); // 2.05 s
    EXPECT_TRUE(trap->Block);
    scene.Advance(0.1f); // 2.15 s > 2 × 1 + 0.1
    EXPECT_FALSE(trap->Block);
    // The way back ends at the second point, (0, 2, 0), and not where the mover started.
    EXPECT_EQ(mover->transform()->position(), (Vector3{0, 2, 0}));
    trap->HitMe();
    EXPECT_TRUE(trap->Block);
}

TEST_F(TrapKinds, PulsingTrapGrowsFromZeroShrinksOtherwiseAndOnlyShrinksAfterAWin) {
    auto setup = [](TrapGameEffect& t, GameObject*) {
        t.trap = TRAP_ALL::TRAPSCALE;
        t.ScaleToTrap = 2;
        t.speed = 1.5f;
    };
    auto* fromZero = Make<TrapGameEffect>("zero", setup, {0, 0, 0});
    // Starting at 1 it shrinks to 0 first, then grows to the target scale of 2 and not back to 1.
    auto* fromOne = Make<TrapGameEffect>("one", setup, {1, 1, 1});
    scene.Advance(1.1f);
    EXPECT_EQ(fromZero->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(fromOne->transform()->localScale(), (Vector3{0, 0, 0}));
    // The clock is now at about 2.6 s, and the second change is complete.
    scene.Advance(1.5f); // next cycle: they swap
    EXPECT_EQ(fromZero->transform()->localScale(), (Vector3{0, 0, 0}));
    EXPECT_EQ(fromOne->transform()->localScale(), (Vector3{2, 2, 2}));

    // After a win the trap only shrinks.
    LevelFixture lf;
    lf.Activate();
    // The controller appears only after the traps have started, so they have to look up the win
    // state while running.
    auto* gc = (new GameObject("GameController"))->AddComponent<GameController>();
    gc->currentLevel = lf.level;
    lf.level->isWin = true;
    // Long enough for further cycles. The two traps have been in opposite phases so far, so both
    // being at 0 means that growing has stopped.
    scene.Advance(3.0f);
    EXPECT_EQ(fromZero->transform()->localScale(), (Vector3{0, 0, 0}));
    EXPECT_EQ(fromOne->transform()->localScale(), (Vector3{0, 0, 0}));
}

TEST_F(TrapKinds, BlinkingBoxTogglesItsFirstChild) {
    GameObject* box = nullptr;
    Make<TrapGameEffect>("blink", [&](TrapGameEffect& t, GameObject* go) {
        box = Child(go, "box");
        t.trap = TRAP_ALL::ACTIVECONTAC;
        t.speed = 0.5f;
    });
    EXPECT_FALSE(box->activeSelf()); // first switch at start
    scene.Advance(0.55f);
    EXPECT_TRUE(box->activeSelf());
    scene.Advance(0.5f);
    EXPECT_FALSE(box->activeSelf());
    Scene::Destroy(box); // something else removed it: the blinking stops quietly
    // Covers several switch times with the box gone. There is nothing left to check; the test
    // passes if the trap copes with the missing child.
    scene.Advance(1.5f);
}

TEST_F(TrapKinds, AlarmShowsItsPictureAndBox) {
    auto alarm = NamedSprite("alarm");
    GameObject* box = nullptr;
    SpriteRenderer* sr = nullptr;
    auto* trap = Make<TrapGameEffect>("alarm", [&](TrapGameEffect& t, GameObject* go) {
        box = Child(go, "box");
        box->SetActive(false);
        sr = go->AddComponent<SpriteRenderer>();
        t.trap = TRAP_ALL::BAODONG;
        t.Sprme = sr;
        t.spr1 = alarm;
    });
    // Both changes are checked without a step, so they must happen inside the call.
    trap->HitMe();
    EXPECT_EQ(sr->sprite, alarm);
    EXPECT_TRUE(box->activeSelf());
}

TEST_F(TrapKinds, HandIsRecognisedByACaseSensitiveName) {
    auto* shown = Child(nullptr, "shown");
    shown->SetActive(false);
    auto* trap = Make<TrapGameEffect>("prop", [&](TrapGameEffect& t, GameObject*) {
        t.trap = TRAP_ALL::ACTIVE;
        // The null entry makes the trap step over an empty slot when it shows its objects.
        t.objectShow = {shown, nullptr};
    });
    // Lower-case "hand" is ignored, while "BoxHandFind" is accepted although "Hand" stands in the
    // middle of the name.
    trap->OnTriggerEnter(ColliderOn("hand_lower"));
    EXPECT_FALSE(shown->activeSelf());
    trap->OnTriggerEnter(ColliderOn("BoxHandFind"));
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(TrapKinds, SetAnimationKindPlaysEachNamedAnimationOnce) {
    SkeletonAnimation* a = Skeleton(nullptr, "a");
    SkeletonAnimation* b = Skeleton(nullptr, "b");
    Make<TrapGameEffect>("anim", [&](TrapGameEffect& t, GameObject*) {
        t.trap = TRAP_ALL::SETANI;
        // Skeletons and animation names are paired by index. Both skeletons begin with a looping
        // "idle", so a cleared loop flag shows that the new animation was set to play once, here
        // at start and without a hit.
        t.Chay = {a, b};
        t.nameAnim = {"walk", "click"};
    });
    EXPECT_EQ(a->AnimationName(), "walk");
    EXPECT_EQ(b->AnimationName(), "click");
    EXPECT_FALSE(a->loop);
    EXPECT_FALSE(b->loop);
}

// --- targets ---

namespace {

// A hand component is only needed as the holder of GameOver here.
class Targets : public TrapKinds {
  protected:
    DragHand* hand = nullptr;
    Targets() {
        auto* go = new GameObject("HandRig");
        // Never activated, so the hand's own start-up does not run and needs no rig around it.
        go->SetActive(false);
        hand = go->AddComponent<DragHand>();
    }
    TargetEffect* Collector(int needed) {
        return Make<TargetEffect>("target", [&](TargetEffect& t, GameObject* go) {
            // Added during setup, so the target can pick it up as boxme when it starts.
            go->AddComponent<BoxCollider>()->isTrigger = true;
            t.target = TARGET_ALL::TARGET47;
            t.nbtargetWin = needed;
            t.Hand = hand;
        });
    }
    // Returned as a Ref because a counting target destroys what it collects, and the Ref then
    // reads null.
    Ref<GameObject> Item(Vector3 at) {
        auto* box = ColliderOn("target");
        box->transform()->SetPosition(at);
        return box->gameObject();
    }
};

} // namespace

// With two needed, the hit raises GameOver, the first item leaves it raised at 1, and the second
// clears it at 2. Items that arrive before the hit are neither counted nor destroyed.
TEST_F(Targets, CountingTargetWinsOnlyWithTheFullCount) {
    TargetEffect* t = Collector(2);
    ASSERT_TRUE(t->boxme);
    t->boxme->SetEnabled(false); // as the grab leaves it
    Ref<GameObject> early = Item({1, 0, 0});
    t->OnTriggerEnter(early->GetComponent<Collider>()); // not counting before the grab
    EXPECT_EQ(t->demtarget, 0);

    t->HitMe();
    EXPECT_TRUE(t->boxme->enabled());
    EXPECT_TRUE(hand->GameOver);
    EXPECT_TRUE(t->ContacDemTarget);

    Ref<GameObject> first = Item({2, 0, 0});
    t->OnTriggerEnter(first->GetComponent<Collider>());
    EXPECT_EQ(t->demtarget, 1);
    EXPECT_TRUE(hand->GameOver);
    scene.Advance(0.1f);
    EXPECT_FALSE(first); // swept up
    EXPECT_TRUE(early);

    Ref<GameObject> second = Item({3, 0, 0});
    t->OnTriggerEnter(second->GetComponent<Collider>());
    EXPECT_FALSE(hand->GameOver);
    Ref<GameObject> extra = Item({3, 0, 0});
    // The count becomes 3, which no longer equals 2, but GameOver must not be raised again.
    t->OnTriggerEnter(extra->GetComponent<Collider>());
    EXPECT_EQ(t->demtarget, 3);
    EXPECT_FALSE(hand->GameOver); // more than enough does not undo it
}

TEST_F(Targets, CountingTargetNeedingNoneStillLoses) {
    TargetEffect* t = Collector(0);
    // The hit raises GameOver without comparing the count, so a need of zero is not met at this
    // point either.
    t->HitMe();
    Ref<GameObject> item = Item({1, 0, 0});
    t->OnTriggerEnter(item->GetComponent<Collider>());
    EXPECT_TRUE(hand->GameOver); // compared only after an increment: 1 ≠ 0
}

TEST_F(Targets, PictureChangeBoxesOffAndCopies) {
    auto newPic = NamedSprite("new");
    SpriteRenderer* sr = nullptr;
    auto* pic = Make<TargetEffect>("target", [&](TargetEffect& t, GameObject* go) {
        sr = go->AddComponent<SpriteRenderer>();
        t.target = TARGET_ALL::DOIANH;
        t.Sprme = sr;
        t.spr = newPic;
    });
    pic->HitMe();
    EXPECT_EQ(sr->sprite, newPic);

    auto* boxed = Make<TargetEffect>("target", [&](TargetEffect& t, GameObject* go) {
        go->AddComponent<BoxCollider>();
        go->AddComponent<BoxCollider>();
        t.target = TARGET_ALL::OFFBOX;
    });
    // Makes sure both colliders were collected; with an empty list the loop below would pass
    // without checking anything.
    ASSERT_EQ(boxed->BoxMeAll.size(), 2u);
    boxed->HitMe();
    for (auto& c : boxed->BoxMeAll)
        EXPECT_FALSE(c->enabled());

    GameObject* parent = Child(nullptr, "shelf", {1, 1, 0});
    GameObject* original = Child(parent, "coin", {2, 0, 0});
    original->transform()->SetEulerAngles({0, 0, 30});
    auto* copier = Make<TargetEffect>("target", [&](TargetEffect& t, GameObject*) {
        t.target = TARGET_ALL::INSTARGET;
        t.objIns = original;
    });
    copier->HitMe();
    ASSERT_EQ(parent->transform()->childCount(), 2);
    Transform* copy = parent->transform()->GetChild(1);
    // The copy joins the original's parent and takes its place: parent (1, 1, 0) plus local (2, 0,
    // 0) gives (3, 1, 0). The 30 degree turn is not carried over.
    EXPECT_EQ(copy->position(), (Vector3{3, 1, 0}));
    EXPECT_NEAR(copy->eulerAngles().z, 0, 1e-4);
}
