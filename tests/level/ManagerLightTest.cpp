#include "HandRigSupport.h"

#include "traps/InsOutline.h"
#include "traps/ManagerLight.h"

using namespace lq;
using namespace lq::test;

namespace {

// The hand rig with the arm watcher on the rope. Extra rope segments are made by hand: a segment
// whose front is attached to an anchor object (the anchor's parent is the wrapped obstacle).
class ArmWatch : public HandRig {
  protected:
    ManagerLight* ml = nullptr;
    std::shared_ptr<Material> outline = Material::Builtin("builtin/outline");
    std::shared_ptr<Material> plain = Material::Builtin("builtin/normal");

    ArmWatch() {
        ml = armGo->AddComponent<ManagerLight>();
        ml->hand = h;
        ml->layer = LayerMask::Of({kHazard, kReactive});
        ml->mater = outline;
        ml->materStart = plain;
    }
    RopeSegment* AddSegment(Vector2 at, GameObject* obstacle = nullptr) {
        GameObject* anchor = Child(nullptr, "anchor", {at.x, at.y, 0});
        if (obstacle) anchor->transform()->SetParent(obstacle->transform(), true);
        auto* seg = Child(armGo, "RopeSegment")->AddComponent<RopeSegment>();
        seg->front().SetAttached(anchor);
        seg->back().SetAttached(wrist);
        return seg;
    }
    void Fill(int total) {
        for (int i = armGo->transform()->childCount(); i < total; ++i)
            AddSegment({-3, 4});
    }
    GameObject* Obstacle(Vector2 at) {
        GameObject* go = Child(nullptr, "shelf", {at.x, at.y, 0});
        go->AddComponent<SpriteRenderer>();
        return go;
    }
    std::shared_ptr<Texture> armTexture() {
        return armGo->GetComponent<MeshRenderer>()->material()->mainTexture;
    }
    int children() const { return armGo->transform()->childCount(); }
};

} // namespace

TEST_F(ArmWatch, SegmentLimitBand) {
    Play();
    Fill(70);
    Frame();
    EXPECT_FALSE(ml->isMaxPoint);
    EXPECT_FALSE(ml->chekGioiHan);
    EXPECT_NE(armTexture(), borderTex);

    Fill(71);
    Frame();
    EXPECT_TRUE(ml->chekGioiHan);
    EXPECT_TRUE(ml->isMaxPoint);
    EXPECT_EQ(armTexture(), borderTex);
    Fill(100);
    Frame();
    EXPECT_EQ(armTexture(), borderTex);
    EXPECT_EQ(ml->gioihan, 70);

    Fill(101);
    Frame();
    EXPECT_EQ(armTexture(), normalTex);
    EXPECT_EQ(children(), 2); // cut back to the first two stretches
    Frame();
    EXPECT_FALSE(ml->isMaxPoint);
    EXPECT_FALSE(ml->chekGioiHan);
    EXPECT_EQ(ml->chidSave, 2);
    EXPECT_EQ(armTexture(), normalTex);
    EXPECT_FALSE(lf.level->BlockLv);
}

TEST_F(ArmWatch, NewAnchorInTheBandRaisesTheLimitUntilItsOutlineGoes) {
    Play();
    Fill(70);
    Frame();
    // The shoulder's own parent (here the level root) already counts as the first stretch's anchor.
    const size_t anchorsBefore = ml->neoSave.size();
    GameObject* shelf = Obstacle({2, 4});
    RopeSegment* wrap = AddSegment({2, 4.6f}, shelf); // the 71st child, around a new anchor
    Frame();
    EXPECT_EQ(ml->gioihan, 130);
    ASSERT_EQ(ml->neoSave.size(), anchorsBefore + 1);
    EXPECT_EQ(ml->neoSave.back().get(), shelf);
    EXPECT_EQ(shelf->GetComponent<SpriteRenderer>()->sharedMaterial, outline);
    ASSERT_NE(wrap->gameObject()->GetComponent<InsOutline>(), nullptr);

    // Around the same obstacle again: no second outline, no second raise.
    RopeSegment* again = AddSegment({2.4f, 4.6f}, shelf);
    Frame();
    EXPECT_EQ(ml->gioihan, 130);
    EXPECT_EQ(ml->neoSave.size(), anchorsBefore + 1);
    EXPECT_EQ(again->gameObject()->GetComponent<InsOutline>(), nullptr);

    Scene::Destroy(wrap->gameObject()); // the rope unwraps it
    Frame();
    EXPECT_EQ(ml->gioihan, 70);
    EXPECT_EQ(ml->neoSave.size(), anchorsBefore);
    EXPECT_EQ(shelf->GetComponent<SpriteRenderer>()->sharedMaterial, plain);
    ml->DeleteNeo(shelf);
    EXPECT_EQ(ml->gioihan, 70); // never below 70
}

TEST_F(ArmWatch, NewAnchorBelowTheLimitIsOutlinedWithoutARaise) {
    Play();
    GameObject* shelf = Obstacle({2, 4});
    AddSegment({2, 4.6f}, shelf);
    Frame();
    EXPECT_EQ(ml->gioihan, 70);
    EXPECT_EQ(shelf->GetComponent<SpriteRenderer>()->sharedMaterial, outline);
}

// A lose ending hides the arm without destroying it: the outline goes with it and comes back only
// if the arm is shown again.
TEST_F(ArmWatch, HidingTheArmTakesItsOutlineAway) {
    Play();
    GameObject* shelf = Obstacle({2, 4});
    AddSegment({2, 4.6f}, shelf);
    Frame();
    auto* sprite = shelf->GetComponent<SpriteRenderer>();
    ASSERT_EQ(sprite->sharedMaterial, outline);
    armGo->SetActive(false);
    EXPECT_EQ(sprite->sharedMaterial, plain);
    armGo->SetActive(true);
    EXPECT_EQ(sprite->sharedMaterial, outline);
}

TEST_F(ArmWatch, OnlyTheLastNewChildIsRecordedAndGoneSegmentsAreDropped) {
    Play();
    ASSERT_EQ(ml->piceSave.size(), 1u); // first frame: the last existing child
    AddSegment({-1, 3});
    RopeSegment* last = AddSegment({1, 3});
    Frame();
    ASSERT_EQ(ml->piceSave.size(), 2u);
    EXPECT_EQ(ml->piceSave.back().get(), last);
    Scene::Destroy(last->gameObject());
    Frames(2);
    EXPECT_EQ(ml->piceSave.size(), 1u);
}

TEST_F(ArmWatch, ArmAcrossAnObstacleLosesOnceWithTheImpactAtTheCrossing) {
    auto* wall = Child(nullptr, "laser", {-2, 0, 0});
    wall->layer = kHazard;
    wall->tag = "Player2";
    Box(wall, {0.5f, 0.5f}, true);
    lf.Activate();
    Frame(); // the first frame records the shoulder's stretch and tests it
    EXPECT_FALSE(ml->Check);
    EXPECT_TRUE(lf.level->BlockLv);
    EXPECT_TRUE(lf.level->modelClose); // set before the loss
    EXPECT_TRUE(h->GameOver);
    ASSERT_TRUE(impact->activeSelf());
    Vector3 at = impact->transform()->position();
    EXPECT_NEAR(at.x, -2.25f, 1e-3); // where the stretch from the shoulder enters it
    EXPECT_NEAR(at.y, 0, 1e-3);
    EXPECT_EQ(at.z, 0);
    Seconds(0.2f);
    EXPECT_TRUE(impact->activeSelf());
    Seconds(0.05f);
    EXPECT_FALSE(impact->activeSelf());
    Seconds(0.4f);
    EXPECT_TRUE(lose2Shown->activeSelf());
    // Watching is over: the arm lying across it again shows nothing more.
    Fill(71);
    Frame();
    EXPECT_FALSE(impact->activeSelf());
    EXPECT_FALSE(ml->isMaxPoint);
}

TEST_F(ArmWatch, CrossedTrapsAreHitEveryFrameNewestFirstAndTheScanGoesOn) {
    // Shoulder (−3, 0) → bend (−1, 2) → wrist (−0.36, 0): one trap across each stretch.
    auto* older = Child(nullptr, "bomb", {-2, 1, 0});
    older->layer = kReactive;
    Box(older, {0.3f, 0.3f}, true);
    auto* olderProbe = older->AddComponent<ProbeTrap>();
    auto* newer = Child(nullptr, "button", {-0.68f, 1, 0});
    newer->layer = kReactive;
    newer->tag = "Player3";
    Box(newer, {0.3f, 0.3f}, true);
    auto* newerProbe = newer->AddComponent<ProbeTrap>();
    Play();
    AddSegment({-1, 2});
    Frames(2); // recorded, and the rope has tied the older stretch to the new bend
    int a = olderProbe->hits, b = newerProbe->hits;
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    Frames(10);
    EXPECT_EQ(olderProbe->hits, a + 10);
    EXPECT_EQ(newerProbe->hits, b + 10);
    EXPECT_TRUE(ml->Check);
    EXPECT_FALSE(lf.level->BlockLv);
    EXPECT_TRUE(lf.level->modelClose2);

    lf.level->BlockLv = true; // decided: nothing crossed counts any more
    Frames(5);
    EXPECT_EQ(olderProbe->hits, a + 10);
}
