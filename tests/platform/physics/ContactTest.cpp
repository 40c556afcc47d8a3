/*
 * Runs small physics scenes step by step and checks which enter, exit and collide calls the
 * components receive. ContactLog components write lines such as "Hand enter trap" into one shared
 * log, and the tests count them after Steps. Contacts are worked out during a step, so a change
 * made by a test shows in the log only after the next one. A child collider's contact is reported
 * to the child and also to the object that carries the body, which is why the rig logs under two
 * names.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace lq;
using namespace lq::test;

namespace {

// A hand-like rig: a body on the root, its trigger on a child, both logging.
struct Rig {
    GameObject* root;
    GameObject* box;
    Rigidbody* rb;
    BoxCollider* collider;
};

// The child is named HandBox and the root Hand, so the log tells which of the two heard a contact.
// With trigger false the box is solid and gets stopped by walls.
Rig MakeRig(Vector2 at, bool trigger = true) {
    Rig r;
    r.root = MakeObject("Hand", at);
    r.rb = AddBody(r.root);
    r.root->AddComponent<ContactLog>();
    r.box = new GameObject("HandBox");
    r.box->transform()->SetParent(r.root->transform(), false);
    r.collider = AddBox(r.box, {0.5f, 0.5f}, trigger);
    r.box->AddComponent<ContactLog>();
    return r;
}

} // namespace

using ContactTest = PhysicsTest;

TEST_F(ContactTest, TriggerEntersAndExitsOnceOnEverySide) {
    Rig hand = MakeRig({0, 0});
    GameObject* trap = MakeObject("trap", {2, 0});
    AddBox(trap, {1, 1}, true);
    trap->AddComponent<ContactLog>();

    // 50 steps of 0.02 s carry it 5 units. With box widths of 0.5 and 1 the two overlap from x =
    // 1.25 to x = 2.75, so both the enter and the exit fall inside the run.
    hand.rb->SetVelocity({5, 0, 0}); // through the trap and out again in under a second
    Steps(50);
    EXPECT_GT(hand.root->transform()->position().x, 4.0f) << "the body moves its transform";
    EXPECT_EQ(ContactLog::Count("HandBox enter trap"), 1);
    EXPECT_EQ(ContactLog::Count("Hand enter trap"), 1) << "the body's object hears its child's contacts";
    EXPECT_EQ(ContactLog::Count("trap enter HandBox"), 1);
    EXPECT_EQ(ContactLog::Count("HandBox exit trap"), 1);
    EXPECT_EQ(ContactLog::Count("Hand exit trap"), 1);
    EXPECT_EQ(ContactLog::Count("trap exit HandBox"), 1);
    // Three enters and three exits and nothing else, so a repeated call or one for a wrong pair
    // fails here even if the counts above hold.
    EXPECT_EQ(ContactLog::Lines().size(), 6u);
}

TEST_F(ContactTest, SolidContactReportsPointsAndTheOtherSide) {
    GameObject* ground = MakeObject("ground", {0, -1});
    AddBox(ground, {10, 1});
    ground->AddComponent<ContactLog>();
    GameObject* ball = MakeObject("ball", {0, 1});
    auto* circle = ball->AddComponent<CircleCollider>();
    circle->radius = 0.5f;
    AddBody(ball, true);
    auto* log = ball->AddComponent<ContactLog>();

    Steps(100); // falls, lands, rests
    EXPECT_EQ(ContactLog::Count("ball collide ground"), 1);
    EXPECT_EQ(ContactLog::Count("ground collide ball"), 1);
    ASSERT_GE(log->last.contactCount(), 1);
    const ContactPoint& p = log->last.GetContact(0);
    // The ground is centred at -1 and 1 high, so its top is at -0.5; a ball of radius 0.5 resting
    // there has its centre at 0.
    EXPECT_NEAR(p.point.y, -0.5f, 0.05f);
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "normal points toward the receiving side";
    EXPECT_EQ(p.thisCollider, circle);
    EXPECT_NEAR(ball->transform()->position().y, 0.0f, 0.05f) << "rests on the ground";
}

TEST_F(ContactTest, FastBodyNeitherTunnelsThroughWallsNorSkipsThinTriggers) {
    GameObject* wall = MakeObject("wall", {6, 0});
    AddBox(wall, {0.1f, 4});
    GameObject* gate = MakeObject("gate", {3, 0});
    AddBox(gate, {0.05f, 4}, true);
    Rig hand = MakeRig({0, 0}, false);
    hand.rb->SetVelocity({300, 0, 0}); // 6 units per fixed step
    // A single step would take the hand from 0 to 6, clean over the gate at 3, so looking at the
    // end positions alone would miss it. The path between them has to be tested.
    Steps(5);
    EXPECT_LT(hand.root->transform()->position().x, 6.0f);
    EXPECT_EQ(ContactLog::Count("HandBox enter gate"), 1);
    EXPECT_EQ(ContactLog::Count("HandBox exit gate"), 1);
    EXPECT_EQ(ContactLog::Count("Hand collide wall"), 1);
}

TEST_F(ContactTest, ColliderEnabledWhileOverlappingReportsAFreshEnter) {
    Rig hand = MakeRig({0, 0});
    GameObject* target = MakeObject("target", {0.2f, 0});
    AddBox(target, {1, 1}, true);
    Steps(2);
    ASSERT_EQ(ContactLog::Count("Hand enter target"), 1);

    hand.collider->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(ContactLog::Count("Hand exit target"), 1) << "disabling ends the contact";
    hand.collider->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(ContactLog::Count("Hand enter target"), 2);
    // Off and on again between two steps still counts as a new contact.
    hand.collider->SetEnabled(false);
    hand.collider->SetEnabled(true);
    Steps(1);
    // The one step reports both the end of the old contact and the start of the new one.
    EXPECT_EQ(ContactLog::Count("Hand exit target"), 2);
    EXPECT_EQ(ContactLog::Count("Hand enter target"), 3);
    Steps(5);
    EXPECT_EQ(ContactLog::Count("Hand enter target"), 3) << "a lasting overlap enters once";
}

TEST_F(ContactTest, ResizingOrMovingAChildColliderKeepsItsContact) {
    Rig hand = MakeRig({0, 0});
    GameObject* target = MakeObject("target", {0.2f, 0});
    AddBox(target, {1, 1}, true);
    Steps(2);
    // By the last pass the box is 0.68 wide and shifted by 0.09, and the target is scaled to 1.27.
    // They overlap throughout, so a changed shape must not be reported as an exit and a new enter.
    for (int i = 0; i < 10; ++i) {
        hand.collider->size = {0.5f + 0.02f * float(i), 0.5f, 1};          // a pulsing shape…
        hand.box->transform()->SetLocalPosition({0.01f * float(i), 0, 0}); // …that also shifts
        target->transform()->SetLocalScale({1 + 0.03f * float(i), 1, 1});
        Steps(1);
    }
    EXPECT_EQ(ContactLog::Count("Hand enter target"), 1);
    EXPECT_EQ(ContactLog::Count("Hand exit target"), 0);
}

TEST_F(ContactTest, KinematicTriggersMeetStaticOnesButStaticPairsNever) {
    GameObject* mover = MakeObject("mover", {0, 0});
    AddBox(mover, {0.5f, 0.5f}, true);
    auto* rb = AddBody(mover);
    rb->isKinematic = true;
    mover->AddComponent<ContactLog>();
    GameObject* post = MakeObject("post", {2, 0});
    AddBox(post, {0.5f, 0.5f}, true);
    GameObject* other = MakeObject("other", {0, 5});
    AddBox(other, {0.5f, 0.5f}, true);
    other->AddComponent<ContactLog>();

    rb->SetVelocity({5, 0, 0});
    // 40 steps at 5 units a second cover 4 units, and the overlap with the post ends at x = 2.5,
    // so the exit is included.
    Steps(40);
    EXPECT_EQ(ContactLog::Count("mover enter post"), 1);
    EXPECT_EQ(ContactLog::Count("mover exit post"), 1);
    // Neither this object nor the post has a body, so lying on top of each other must not make a
    // contact.
    other->transform()->SetPosition({2, 0, 0}); // static onto static: nothing
    Steps(3);
    EXPECT_EQ(ContactLog::Count("other enter post"), 0);
}

TEST_F(ContactTest, DeactivatedPartnerEndsTheContactForTheSurvivor) {
    MakeRig({0, 0});
    GameObject* trap = MakeObject("trap", {0.3f, 0});
    AddBox(trap, {1, 1}, true);
    trap->AddComponent<ContactLog>();
    GameObject* coin = MakeObject("coin", {-0.3f, 0});
    AddBox(coin, {0.4f, 0.4f}, true);
    coin->AddComponent<ContactLog>();
    Steps(2);
    ASSERT_EQ(ContactLog::Count("Hand enter trap"), 1);
    ASSERT_EQ(ContactLog::Count("Hand enter coin"), 1);

    // Two ways of losing a partner in the same steps: the switched-off one still sends the hand an
    // exit, the destroyed one does not.
    trap->SetActive(false);
    Scene::Destroy(coin);
    Steps(2);
    EXPECT_EQ(ContactLog::Count("Hand exit trap"), 1);
    EXPECT_EQ(ContactLog::Count("trap exit HandBox"), 0) << "an inactive object hears nothing";
    EXPECT_EQ(ContactLog::Count("Hand exit coin"), 0) << "a destroyed partner sends no exit";
    // Switching it back on while it still overlaps starts a new contact, hence the second enter.
    trap->SetActive(true);
    Steps(1);
    EXPECT_EQ(ContactLog::Count("Hand enter trap"), 2);
}

TEST_F(ContactTest, StaticColliderMovedByCodeMeetsTheBodyAfterTheNextStep) {
    MakeRig({0, 0});
    GameObject* door = MakeObject("door", {5, 0});
    AddBox(door, {1, 1}, true);
    Steps(2);
    door->transform()->SetPosition({0, 0, 0});
    EXPECT_EQ(Physics::OverlapPoint({0, 0}, LayerMask{1u}, QueryTriggers::Collide) != nullptr, true)
        << "queries see the move at once";
    // The door has no body and was moved through its transform alone, yet one step is enough for
    // the resting hand to hear of it.
    Steps(1);
    EXPECT_EQ(ContactLog::Count("Hand enter door"), 1);
}

TEST_F(ContactTest, LayerMatrixSilencesPairsAndReleasingItRestoresThem) {
    Rig hand = MakeRig({0, 0});
    // Set on the child because that object holds the collider; the root keeps its own layer.
    hand.box->layer = 11;
    GameObject* trap = MakeObject("trap", {0.2f, 0}, 9);
    AddBox(trap, {1, 1}, true);
    Physics::IgnoreLayerCollision(11, 9);
    // Asked with the layers the other way round, since the order of a pair must not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 11));
    Steps(3);
    EXPECT_EQ(ContactLog::Count("Hand enter trap"), 0);
    // The two have overlapped all along, so lifting the rule has to bring an enter without either
    // of them moving.
    Physics::IgnoreLayerCollision(9, 11, false);
    Steps(1);
    EXPECT_EQ(ContactLog::Count("Hand enter trap"), 1);
}

TEST_F(ContactTest, CallbacksMayDestroyAndCreateColliders) {
    // Destroys one collider and adds another while contacts are being reported, so the step has to
    // cope with its set of colliders changing under it.
    struct Eater : Component {
        void OnTriggerEnter(Collider* other) override {
            // Without this check the spawned box, which also meets the hand, would set off another
            // spawn in its turn, and so on.
            if (other->name() != "coin") return;
            Scene::Destroy(other->gameObject());
            GameObject* spawn = MakeObject("spawn", {0, 0});
            AddBox(spawn, {0.2f, 0.2f}, true);
            spawn->AddComponent<ContactLog>();
        }
    };
    MakeRig({0, 0}).root->AddComponent<Eater>();
    GameObject* coin = MakeObject("coin", {0, 0});
    AddBox(coin, {0.3f, 0.3f}, true);
    Steps(3);
    EXPECT_FALSE(GameObject::Find("coin"));
    EXPECT_EQ(ContactLog::Count("spawn enter HandBox"), 1);
}

TEST_F(ContactTest, BodyFollowsTeleportsAndWritesBackRotation) {
    GameObject* go = MakeObject("spinner", {0, 0});
    AddBox(go, {1, 0.2f});
    auto* rb = AddBody(go);
    // With no drag the spin stays at 90 degrees a second, so one second turns the box by 90.
    rb->angularDrag = 0;
    rb->SetAngularVelocity(90);
    Steps(50); // one second
    EXPECT_NEAR(go->transform()->eulerAngles().z, 90.0f, 1.0f);
    // The move is made on the transform, so the next step has to carry it to the body and not
    // write the body's old position back.
    go->transform()->SetPosition({3, 4, 0});
    Steps(1);
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(go->transform()->position().y, 4.0f, 1e-3f) << "the teleport stuck";
    RaycastHit hit;
    // Casts straight down onto the box centred at y = 4. Standing on end its 1-unit length reaches
    // up to 4.5; unturned, its 0.2 thickness would put the hit at 4.1.
    ASSERT_TRUE(Physics::Linecast({3, 6, 0}, {3, 4, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4.5f, 0.05f) << "the shape turned with its body";
}

// A negative gravity scale is a real value (a balloon), not "not applied yet".
TEST_F(ContactTest, NegativeGravityScaleRises) {
    GameObject* balloon = MakeObject("balloon", {0, 0});
    AddBox(balloon, {1, 1}, false);
    Rigidbody* rb = AddBody(balloon);
    rb->useGravity = true;
    rb->gravityScale = -1;
    // Turning the body off and on has to leave the scale of -1 in force; with ordinary gravity the
    // box would end below 0.
    rb->SetEnabled(false);
    rb->SetEnabled(true);
    Steps(10);
    EXPECT_GT(balloon->transform()->position().y, 0.0f);
}
