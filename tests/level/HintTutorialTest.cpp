#include "LevelTestSupport.h"

#include "level/Tutorial.h"

using namespace lq;
using namespace lq::test;

namespace {

class TutorialPointer : public SceneTest {
  protected:
    GameObject* root = nullptr;
    Tutorial* tut = nullptr;
    SkeletonAnimation* anim = nullptr;
    std::vector<GameObject*> points;

    // Builds the pointer inactive, like a template, then shows it (OnEnable starts the cycle).
    void Build(std::vector<Vector3> at, float speed) {
        root = new GameObject("Tutorial");
        root->SetActive(false);
        root->transform()->SetPosition({5, 5, 3});
        for (size_t i = 0; i < at.size(); ++i)
            points.push_back(Child(nullptr, "p" + std::to_string(i), at[i]));
        anim = Skeleton(root, "hand");
        tut = root->AddComponent<Tutorial>();
        for (auto* p : points)
            tut->posMove.push_back(p->transform());
        tut->speednow = speed;
        tut->animMe = anim;
        root->SetActive(true);
    }
    Vector3 pos() const { return root->transform()->position(); }
    bool handShown() const { return anim->gameObject()->activeSelf(); }
    // Advances to `t` seconds after the pointer was shown.
    void At(float t) { scene.Advance(t - float(Time::timeAsDouble() - shownAt)); }
    double shownAt = 0;
};

} // namespace

TEST_F(TutorialPointer, OneDemonstrationCycleAndTheNext) {
    // Two points 1 unit apart at 10 units/s: the drag takes 0.1 s.
    Build({{0, 0, 0}, {1, 0, 0}}, 10);
    shownAt = Time::timeAsDouble();
    EXPECT_FALSE(handShown());
    EXPECT_EQ(pos(), (Vector3{0, 0, 0})); // at the press point, on the play plane
    EXPECT_EQ(tut->idmove, 0);

    At(0.25f);
    EXPECT_FALSE(handShown());
    At(0.35f);
    EXPECT_TRUE(handShown());
    EXPECT_EQ(anim->AnimationName(), "click");
    EXPECT_FALSE(anim->loop);
    EXPECT_EQ(tut->idmove, 1);
    EXPECT_FALSE(tut->move);

    At(1.1f); // the click pause is 0.85 s
    EXPECT_FALSE(tut->move);
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
    At(1.18f);
    EXPECT_TRUE(tut->move);
    EXPECT_GT(pos().x, 0);

    At(1.4f); // reached the last point: release
    EXPECT_FALSE(tut->move);
    EXPECT_EQ(tut->idmove, 0);
    EXPECT_EQ(anim->AnimationName(), "release");
    EXPECT_NEAR(pos().x, 1, 0.05f);
    EXPECT_TRUE(handShown());

    At(1.8f);
    EXPECT_TRUE(handShown());
    At(2.0f); // 0.6 s after the release
    EXPECT_FALSE(handShown());
    At(2.8f);
    EXPECT_EQ(anim->AnimationName(), "release");
    At(3.05f); // a further 1 s: the next demonstration presses at the first point again
    EXPECT_TRUE(handShown());
    EXPECT_EQ(anim->AnimationName(), "click");
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
}

TEST_F(TutorialPointer, VisitsEveryPointInOrder) {
    Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 20);
    shownAt = Time::timeAsDouble();
    At(1.16f + 0.06f); // moving toward the second point
    EXPECT_EQ(pos().y, 0);
    float maxY = 0, lastX = 1;
    for (int i = 0; i < 30 && tut->move; ++i) {
        scene.Step(kFrame);
        maxY = std::max(maxY, pos().y);
        lastX = pos().x;
    }
    EXPECT_FALSE(tut->move);
    EXPECT_NEAR(maxY, 1, 1e-4);
    EXPECT_NEAR(lastX, 0, 0.05f);
    EXPECT_EQ(anim->AnimationName(), "release");
}

TEST_F(TutorialPointer, HidingStopsTheCycleAndShowingRestartsItFromThePress) {
    Build({{0, 0, 0}, {1, 0, 0}}, 10);
    scene.Advance(0.5f); // inside the click pause
    ASSERT_EQ(anim->AnimationName(), "click");
    root->SetActive(false); // the player pressed
    scene.Advance(2.0f);
    root->SetActive(true); // released
    shownAt = Time::timeAsDouble();
    EXPECT_FALSE(handShown());
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
    EXPECT_FALSE(tut->move);
    At(0.25f);
    EXPECT_FALSE(handShown()); // the old 0.85 s delay died with the deactivation
    At(0.35f);
    EXPECT_TRUE(handShown());
    At(1.1f);
    EXPECT_FALSE(tut->move);
}

namespace {

class HintHand : public SceneTest {
  protected:
    LevelFixture f;
    PolylineRenderer* line() { return f.hint->gameObject()->GetComponent<PolylineRenderer>(); }
};

} // namespace

TEST_F(HintHand, PlayableHintDrawsItsChildrenThinAndBehind) {
    GameObject* hintGo = f.hint->gameObject();
    Child(hintGo, "a", {0, 0, 0});
    Child(hintGo, "b", {1, 0, 0});
    Child(hintGo, "c", {1, 2, 0});
    f.Activate();
    hintGo->SetActive(true);
    scene.Step(kFrame);
    PolylineRenderer* l = line();
    ASSERT_EQ(l->positionCount(), 3);
    EXPECT_EQ(l->GetPosition(2), (Vector3{2, 4, 0})); // world positions (hint at (1, 2), z moved to 0)
    EXPECT_EQ(l->sortingOrder, -4);
    EXPECT_EQ(l->startWidth, 0.05f);
    EXPECT_EQ(l->endWidth, 0.05f);
    EXPECT_EQ(f.hint->lineme.get(), l);
}

// A hint drawn in its own frame travels with the level when a popup moves and shrinks it.
TEST_F(HintHand, LocalLineFollowsTheLevelIntoAPopupFrame) {
    GameObject* hintGo = f.hint->gameObject();
    Child(hintGo, "a", {0, 0, 0});
    Child(hintGo, "b", {1, 2, 0});
    line()->useWorldSpace = false;
    f.Activate();
    hintGo->SetActive(true);
    scene.Step(kFrame);
    std::vector<Vector2> before = line()->WorldPoints();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1], (Vector2{2, 4})); // drawn where the points are (hint at (1, 2))

    f.root->transform()->SetPosition({10, 0, 0});
    f.root->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    std::vector<Vector2> after = line()->WorldPoints();
    Vector3 b = hintGo->transform()->GetChild(1)->position();
    EXPECT_NEAR(after[1].x, b.x, 1e-5f);
    EXPECT_NEAR(after[1].y, b.y, 1e-5f);
}

TEST_F(HintHand, RecordingReversesTheArmAndStartsAtTheTargetAsItWas) {
    GameObject* target = Child(f.root, "target", {4, 6, 0});
    f.hint->CheckHint = false;
    f.hint->PosTarGet = target->transform();
    f.Activate();
    f.hint->gameObject()->SetActive(true);
    scene.Step(kFrame);
    target->transform()->SetPosition({9, 9, 0}); // moves after the hint started

    auto* arm = Child(f.root, "arm")->AddComponent<PolylineRenderer>();
    arm->SetPositions({{0, 0, 0}, {1, 1, 2}, {2, 3, 0}, {4, 5, 0}});
    f.hint->AddLine(arm);

    PolylineRenderer* l = line();
    ASSERT_EQ(l->positionCount(), 4);
    EXPECT_EQ(l->GetPosition(0), (Vector3{4, 6, 0}));
    EXPECT_EQ(l->GetPosition(1), (Vector3{2, 3, 0}));
    EXPECT_EQ(l->GetPosition(2), (Vector3{1, 1, 0})); // flattened onto the play plane
    EXPECT_EQ(l->GetPosition(3), (Vector3{0, 0, 0}));
    Transform* h = f.hint->transform();
    ASSERT_EQ(h->childCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(h->GetChild(i)->position(), l->GetPosition(i)) << i;
}
