#include "HandRigSupport.h"

#include <cmath>

#include "level/TargetEffect.h"

using namespace lq;
using namespace lq::test;

TEST_F(HandRig, HomeMarkerAndTutorialAfterStart) {
    handGo->transform()->SetPosition({1, -2, 0});
    marker->transform()->SetLocalScale({0, 0, 0});
    lf.Activate();
    Seconds(0.05f);
    EXPECT_FALSE(tutorial->activeSelf());
    Seconds(0.1f);
    EXPECT_EQ(h->posStart, (Vector2{1, -2}));
    EXPECT_TRUE(tutorial->activeSelf());
    Seconds(0.55f);
    EXPECT_EQ(marker->transform()->localScale(), (Vector3{1, 1, 0})); // grown in over 0.5 s
}

TEST_F(HandRig, NoTutorialPointerInALevelThatIsAlreadyOver) {
    lf.level->BlockLv = true; // the capture copy, posed as won before it starts
    lf.Activate();
    Seconds(0.2f);
    EXPECT_FALSE(tutorial->activeSelf());
}

TEST_F(HandRig, DragGrabRetractAndWin) {
    lf.hint->gameObject()->SetActive(true);
    Play();
    Press(handPos());
    EXPECT_TRUE(h->Block);
    EXPECT_FALSE(tutorial->activeSelf()); // pressing hides the pointer
    EXPECT_TRUE(boxFind->enabled());
    EXPECT_FALSE(boxGrab->enabled());

    DragTo({4, 0});
    EXPECT_NEAR(handPos().x, 4, 0.05f);
    // Over the target while dragging: highlighted arm, hint gone, but no grab while held.
    EXPECT_EQ(armGo->GetComponent<MeshRenderer>()->material()->mainTexture, highTex);
    EXPECT_FALSE(lf.hint->gameObject()->activeSelf());
    EXPECT_FALSE(h->target);

    Release();
    EXPECT_FALSE(h->Block);
    EXPECT_TRUE(h->ChekTarget);
    EXPECT_TRUE(tutorial->activeSelf());
    // The grab collider's fresh overlap reports after the next physics step.
    ASSERT_TRUE(Until([&] { return bool(h->target); }, 5));
    EXPECT_EQ(h->target->gameObject(), targetGo.get());
    EXPECT_FALSE(h->ChekTarget);
    EXPECT_FALSE(targetGo->GetComponent<Collider>()->enabled());
    EXPECT_EQ(ui->currentState, UIController::State::None);
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_FALSE(marker->activeSelf());

    UntilRetracting();
    EXPECT_EQ(targetGo->transform()->parent(), handGo->transform());
    EXPECT_EQ(h->sprMe->sprite, holding);
    EXPECT_FALSE(armGo->activeSelf());
    EXPECT_TRUE(lineGo->activeSelf());
    // One rope segment: the shoulder and the wrist, and the way home goes straight to posStart.
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(h->posmoveve, h->posStart);

    for (int i = 0; i < 120 && h->move; ++i)
        Frame();
    EXPECT_FALSE(h->move);
    EXPECT_NEAR(Vector2::Distance(handPos(), h->posStart), 0, 0.05f);
    EXPECT_TRUE(armGo->activeSelf());
    EXPECT_FALSE(lineGo->activeSelf());
    EXPECT_TRUE(lf.level->BlockLv);
    Seconds(0.9f);
    EXPECT_FALSE(Won());
    Seconds(0.15f);
    EXPECT_TRUE(Won());
    EXPECT_FALSE(Lost());
}

class GameOverOnArrival : public HandRig, public ::testing::WithParamInterface<bool> {};

TEST_P(GameOverOnArrival, OutcomeIsReadWhenTheHandArrives) {
    const bool lostAtArrival = GetParam();
    Play();
    DragOntoTargetAndRelease();
    UntilRetracting();
    h->GameOver = lostAtArrival;
    for (int i = 0; i < 120 && h->move; ++i)
        Frame();
    ASSERT_TRUE(lf.level->BlockLv);
    h->GameOver = !lostAtArrival; // e.g. a counting target completing during the last second
    Seconds(1.1f);
    EXPECT_EQ(Won(), !lostAtArrival);
    EXPECT_EQ(Lost(), lostAtArrival);
}

INSTANTIATE_TEST_SUITE_P(Both, GameOverOnArrival, ::testing::Bool());

TEST_F(HandRig, PressDuringTheRetractionIsIgnoredAndSoIsItsRelease) {
    Play();
    DragOntoTargetAndRelease();
    UntilRetracting();
    Vector2 before = handPos();
    Press({-2, 3});
    EXPECT_FALSE(h->Block);
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_FALSE(h->ChekTarget);
    EXPECT_TRUE(h->move);
    EXPECT_LT(handPos().x, before.x); // still pulling home
    DragTo({-2, 4}, 5);
    Release();
    EXPECT_FALSE(h->Block);
    EXPECT_FALSE(h->ChekTarget);
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_FALSE(boxFind->enabled()); // the press never switched the colliders
    EXPECT_TRUE(boxGrab->enabled());
}

// The grab's 0.3 s wait belongs to the retraction: a press then must not drag the hand away from
// the prize on its way into it, and the prize still comes home in the hand.
TEST_F(HandRig, PressDuringTheGrabIsIgnoredAndThePrizeComesHome) {
    Play();
    DragOntoTargetAndRelease();
    ASSERT_TRUE(Until([&] { return bool(h->target); }, 5));
    ASSERT_FALSE(h->move);
    const Vector2 grabbedAt = handPos();
    Press({-2, 3});
    DragTo({-2, 4}, 5);
    EXPECT_FALSE(h->Block);
    EXPECT_NEAR(Vector2::Distance(handPos(), grabbedAt), 0, 0.01f);
    Release();
    UntilRetracting();
    EXPECT_EQ(targetGo->transform()->parent(), handGo->transform());
    ASSERT_TRUE(Until([&] { return !h->move; }, 240));
    EXPECT_NEAR(Vector2::Distance(handPos(), h->posStart), 0, 0.05f);
    EXPECT_TRUE(lf.level->BlockLv);
}

// A press in the level's first frames drags the hand before the start delay has run out: home
// stays where the hand rested.
TEST_F(HandRig, HomeIsTheRestingPlaceEvenWhenAPressComesFirst) {
    const Vector2 rest = handPos();
    lf.Activate();
    Press(rest);
    DragTo({2, 2}, 12);
    EXPECT_GT(Vector2::Distance(handPos(), rest), 1.0f) << "the drag moved the hand";
    EXPECT_EQ(h->posStart, rest);
}

TEST_F(HandRig, ReleaseAwayFromTheTargetLeavesTheHandStretched) {
    Play();
    Press(handPos());
    DragTo({1, 2});
    Release();
    Frames(10);
    EXPECT_FALSE(h->move);
    EXPECT_FALSE(h->target);
    EXPECT_NEAR(handPos().x, 1, 0.05f);
    EXPECT_EQ(h->rdMe->velocity(), (Vector3{0, 0, 0}));
}

TEST_F(HandRig, RetractionVisitsTheBendsFromTheHandBackToTheCharacter) {
    Play();
    // An arm bent twice: shoulder (−3, 0), bends at (−1, 2) and (1, 2), wrist at the hand.
    rope->SetEnabled(false);
    Transform* armNode = armGo->transform();
    std::vector<Vector2> bends{{-1, 2}, {1, 2}};
    for (Vector2 b : bends) {
        GameObject* anchor = Child(nullptr, "anchor", {b.x, b.y, 0});
        auto* seg = Child(armGo, "RopeSegment")->AddComponent<RopeSegment>();
        seg->front().SetAttached(anchor);
        seg->back().SetAttached(wrist);
    }
    ASSERT_EQ(armNode->childCount(), 3);
    handGo->transform()->SetPosition({3, 1, 0});
    h->target = targetGo->transform();

    h->MoveAgaint();
    ASSERT_EQ(line->positionCount(), 4);
    EXPECT_EQ(line->GetPosition(0), (Vector3{-3, 0, 0}));
    EXPECT_EQ(line->GetPosition(2), (Vector3{1, 2, 0}));
    EXPECT_EQ(h->posmoveve, (Vector2{1, 2}));

    std::vector<Vector2> waypoints{h->posmoveve};
    std::vector<int> counts{line->positionCount()};
    for (int i = 0; i < 300 && h->move; ++i) {
        Frame();
        if (h->posmoveve != waypoints.back()) {
            waypoints.push_back(h->posmoveve);
            counts.push_back(line->positionCount());
        } else if (h->move) { // between arrivals the last point follows the wrist
            EXPECT_EQ(line->GetPosition(line->positionCount() - 1), wrist->transform()->position());
        }
    }
    EXPECT_EQ(waypoints, (std::vector<Vector2>{{1, 2}, {-1, 2}, h->posStart}));
    EXPECT_EQ(counts, (std::vector<int>{4, 3, 2}));
    EXPECT_FALSE(h->move);
    EXPECT_TRUE(lf.level->BlockLv);
    Frame();
    EXPECT_EQ(armNode->childCount(), 0); // the rope's segments were destroyed by the retraction
}

TEST_F(HandRig, ArrivalCountsAtExactlyFiveHundredthsOfAUnit) {
    Play();
    h->movementSpeed = 0; // the hand stays where it is put
    h->posStart = {-3, 0};
    for (float gap : {0.06f, 0.05f}) {
        line->SetPositions({{-3, 0, 0}, {0, 0, 0}, {1, 0, 0}});
        handGo->transform()->SetPosition({gap, 0, 0});
        h->posmoveve = {0, 0};
        h->move = true;
        Frame();
        EXPECT_EQ(line->positionCount(), gap == 0.05f ? 2 : 3) << gap;
    }
    EXPECT_EQ(h->posmoveve, (Vector2{-3, 0}));
}

TEST_F(HandRig, TargetDestroyedOnTheWayEndsQuietlyAtHome) {
    Play();
    DragOntoTargetAndRelease();
    UntilRetracting();
    Scene::Destroy(targetGo.get());
    for (int i = 0; i < 120 && h->move; ++i)
        Frame();
    EXPECT_FALSE(h->move);
    EXPECT_FALSE(lf.level->BlockLv);
    Seconds(1.5f);
    EXPECT_FALSE(Won());
    EXPECT_FALSE(Lost());
    Press(handPos()); // play goes on
    EXPECT_TRUE(h->Block);
}

TEST_F(HandRig, ArmPolylineCrossingAHazardLosesAndShowsTheImpactWhereItCrosses) {
    auto* hazard = Child(nullptr, "laser", {-2, 0, 0});
    hazard->layer = kHazard;
    Box(hazard, {0.5f, 0.5f}, true);
    Play();
    DragOntoTargetAndRelease();
    UntilRetracting();
    Frame();
    EXPECT_FALSE(h->move);
    EXPECT_TRUE(h->GameOver);
    EXPECT_FALSE(h->MoveAgain);
    EXPECT_TRUE(lf.level->BlockLv);
    ASSERT_TRUE(impact->activeSelf());
    Vector3 at = impact->transform()->position();
    EXPECT_NEAR(at.x, -2.25f, 1e-3);
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_EQ(at.z, 0);
    // The carried target drops out of the hand, falls and fades.
    EXPECT_EQ(targetGo->transform()->parent(), handGo->transform()->parent());
    float y0 = targetGo->transform()->position().y;
    Seconds(0.2f);
    EXPECT_TRUE(impact->activeSelf());
    Seconds(0.05f); // 0.233 s after it was shown
    EXPECT_FALSE(impact->activeSelf());
    EXPECT_LT(targetGo->transform()->position().y, y0);
    Seconds(0.2f);
    EXPECT_FALSE(Lost());
    Seconds(0.1f); // 0.55 s: the loss reached the controller
    EXPECT_TRUE(Lost());
    Seconds(0.6f);
    EXPECT_FALSE(targetGo);
}

TEST_F(HandRig, TwoTrapContactsInOneStepOnlyTheFirstCounts) {
    Play();
    Trap("Player2", {2, 3}, {1, 1}, true);
    Trap("Player3", {2, 3}, {1, 1}, true);
    handGo->transform()->SetPosition({2, 3, 0}); // into both at once
    ASSERT_TRUE(Until([&] { return lf.level->BlockLv; }, 5));
    EXPECT_NE(lf.level->modelClose, lf.level->modelClose2); // the second contact was ignored
    ASSERT_TRUE(Until([&] { return impact->activeSelf(); }, 2));
    EXPECT_EQ(impact->transform()->position(), (Vector3{2, 3, 0}));
    Seconds(0.3f);
    EXPECT_FALSE(impact->activeSelf());
    Seconds(0.3f);
    // Its tag alone chose the ending.
    EXPECT_EQ(lose2Shown->activeSelf(), lf.level->modelClose);
    EXPECT_EQ(lose3Shown->activeSelf(), lf.level->modelClose2);
    EXPECT_FALSE(Lost()); // no default ending
    EXPECT_FALSE(Won());
}

TEST_F(HandRig, SolidTrapIsHitAndTheImpactGoesToTheContactPoint) {
    Play();
    GameObject* cactus = Trap("Player", {2, 0}, {1, 1}, false);
    auto* probe = cactus->AddComponent<ProbeTrap>();
    Press(handPos());
    ScriptedInput::MoveTo(ScreenOf({3, 0}));
    ASSERT_TRUE(Until([&] { return h->GameOver; }, 60));
    ASSERT_TRUE(Until([&] { return impact->activeSelf(); }, 2));
    EXPECT_EQ(probe->hits, 1);
    EXPECT_TRUE(h->GameOver);
    EXPECT_FALSE(h->Block);
    EXPECT_EQ(h->rdMe->velocity(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(impact->activeSelf());
    EXPECT_NEAR(impact->transform()->position().x, 1.5f, 0.1f); // on the cactus's face
    Seconds(0.6f);
    EXPECT_TRUE(Lost());
}

TEST_F(HandRig, TriggerTrapLosesWithoutAHitFromTheHand) {
    Play();
    GameObject* spark = Trap("Player", {0, 3}, {1, 1}, true);
    auto* probe = spark->AddComponent<ProbeTrap>();
    handGo->transform()->SetPosition({0, 3, 0});
    ASSERT_TRUE(Until([&] { return h->GameOver; }, 5));
    EXPECT_EQ(probe->hits, 0);
    Seconds(0.6f);
    EXPECT_TRUE(Lost());
}

TEST_F(HandRig, TargetMarkerShrinksAfterAFiveSecondPressAndReturnsThreeSecondsAfterRelease) {
    Play();
    Seconds(0.6f);
    ASSERT_EQ(marker->transform()->localScale().x, 1);
    Press(handPos());
    Seconds(4.5f);
    Release(); // before 5 s: the shrink is cancelled
    Seconds(4);
    EXPECT_EQ(marker->transform()->localScale().x, 1);

    Press(handPos());
    Seconds(4.9f);
    EXPECT_EQ(marker->transform()->localScale().x, 1);
    Seconds(0.7f); // 5 s, then 0.5 s of tween
    EXPECT_EQ(marker->transform()->localScale(), (Vector3{0, 0, 0}));
    Release();
    Seconds(2.9f);
    EXPECT_EQ(marker->transform()->localScale().x, 0);
    Seconds(0.7f);
    EXPECT_EQ(marker->transform()->localScale(), (Vector3{1, 1, 0}));
}

TEST_F(HandRig, TurningStopsWithinTwoTenthsOfAPixel) {
    Play();
    Press(handPos());
    Frame();
    Quaternion still = handGo->transform()->rotation();
    Vector2 screen = ScreenOf(handPos());
    ScriptedInput::MoveTo({screen.x, screen.y + 0.1f}); // 0.1 px: caught up
    Frame();
    EXPECT_EQ(handGo->transform()->rotation(), still);

    ScriptedInput::MoveTo({screen.x, screen.y + 1.0f}); // 1 px above: turn toward 90°
    Frame();
    float z = handGo->transform()->eulerAngles().z;
    EXPECT_GT(z, 5.0f);
    EXPECT_LT(z, 90.0f); // eases, does not snap
    for (int i = 0; i < 60; ++i) {
        Vector2 s = ScreenOf(handPos());
        ScriptedInput::MoveTo({s.x, s.y + 20});
        Frame();
    }
    EXPECT_NEAR(handGo->transform()->eulerAngles().z, 90.0f, 0.5f);
}

TEST_F(HandRig, CountingTargetSweepsCoinsOnTheWayHome) {
    // Two coins on the way home; the target needs both.
    auto* te = targetGo->AddComponent<TargetEffect>();
    te->target = TARGET_ALL::TARGET47;
    te->nbtargetWin = 2;
    te->Hand = h;
    std::vector<Ref<GameObject>> coins;
    for (float x : {2.0f, 1.0f}) {
        auto* coin = Child(lf.root, "target", {x, 0.6f, 0});
        coin->layer = kPickup;
        Box(coin, {0.4f, 0.4f}, true);
        coins.push_back(coin);
    }
    Play();
    Press(handPos());
    DragTo({4, 0}); // passes below the coins
    Release();
    UntilRetracting();
    EXPECT_TRUE(h->GameOver); // grabbing starts the count
    for (int i = 0; i < 120 && h->move; ++i)
        Frame();
    EXPECT_EQ(te->demtarget, 2);
    EXPECT_FALSE(h->GameOver);
    Seconds(1.1f);
    EXPECT_TRUE(Won());
    for (auto& c : coins)
        EXPECT_FALSE(c);
}

TEST_F(HandRig, TrapTouchedDuringTheWinDelayChangesNothing) {
    Play();
    DragOntoTargetAndRelease();
    UntilRetracting();
    ASSERT_TRUE(Until([&] { return !h->move; }));
    ASSERT_TRUE(lf.level->BlockLv);
    Trap("Player2", {5, 5}, {1, 1}, true);
    handGo->transform()->SetPosition({5, 5, 0});
    Frames(5);
    EXPECT_FALSE(h->GameOver);
    EXPECT_TRUE(h->MoveAgain);
    Seconds(1.5f);
    EXPECT_TRUE(Won());
    EXPECT_FALSE(lose2Shown->activeSelf());
    EXPECT_FALSE(Lost());
}
