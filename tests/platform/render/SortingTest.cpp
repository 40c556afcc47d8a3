/*
 * Pins down the order in which things are drawn, first as a list of names from the render system's
 * queue and then as pixels on the screen. The fixture adds a solid sprite and a reader for the
 * queue to the common render stage. Most cases create objects out of order, so that a queue in
 * creation order would fail. A test canvas that is no renderer shows that other drawables join the
 * same queue, and that overlays go through a pass without a camera.
 */
#include "RenderTestSupport.h"

#include "platform/render/DrawContext.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/SortingLayer.h"

using namespace lq;
using namespace lq::test;

namespace {

class Sorting : public RenderFixture {
  protected:
    // Four pixels at two per unit make a square of 2 x 2 units, 40 x 40 pixels on the fixture's
    // screen.
    std::shared_ptr<Sprite> Solid(Color c) { return Sprite::Create(Checker(4, 4, 4, c, c), {0.5f, 0.5f}, 2); }
    std::vector<std::string> DrawOrder() {
        std::vector<std::string> names;
        // Asks for the queue directly, so the order can be checked without drawing a frame.
        for (Drawable* d : RenderSystem::SortedFor(cam))
            names.push_back(d->drawObject()->name);
        return names;
    }
};

TEST_F(Sorting, LayerThenOrderThenZThenCreation) {
    EXPECT_EQ(SortingLayer::Names(),
              (std::vector<std::string>{"Default", "Background", "Props", "Hazards", "Character", "Arm",
                                        "Hand", "Target", "Effects", "UI"}));
    auto s = Solid(Color::white());
    AddSprite("ui", s, {})->sortingLayerName = "UI";
    AddSprite("hand", s, {})->sortingLayerName = "Hand";
    auto* armFront = AddSprite("arm+2", s, {});
    armFront->sortingLayerName = "Arm";
    armFront->sortingOrder = 2;
    // The camera looks from z = -10, so z = 5 is 15 units away and z = -5 is 5 units away.
    AddSprite("arm-far", s, {0, 0, 5})->sortingLayerName = "Arm";
    AddSprite("arm-near", s, {0, 0, -5})->sortingLayerName = "Arm";
    AddSprite("arm-first", s, {})->sortingLayerName = "Arm";
    AddSprite("arm-second", s, {})->sortingLayerName = "Arm";
    AddSprite("bg", s, {})->sortingLayerName = "Background";
    AddSprite("default", s, {});
    auto* line = (new GameObject("hint"))->AddComponent<PolylineRenderer>();
    line->points = {{0, 0}, {1, 1}};
    line->sortingLayerName = "Arm";
    line->sortingOrder = -4;

    // Inside "Arm" the order number decides first: hint at -4, four sprites at 0, arm+2 at 2.
    // Among those four the farthest comes first, and the two at equal z keep the order in which
    // they were created.
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"default", "bg", "hint", "arm-far", "arm-first",
                                                     "arm-second", "arm-near", "arm+2", "hand", "ui"}));
}

TEST_F(Sorting, OnlyActiveEnabledVisibleToTheCamera) {
    auto s = Solid(Color::white());
    auto* off = AddSprite("disabled", s, {});
    off->SetEnabled(false);
    AddSprite("inactive", s, {})->gameObject()->SetActive(false);
    AddSprite("no sprite", nullptr, {});
    auto* other = AddSprite("other layer", s, {});
    other->gameObject()->layer = 5;
    AddSprite("shown", s, {});
    // Lets object layer 0 through, where new objects are, and so drops the one moved to layer 5.
    // This layer has nothing to do with sorting layers.
    cam->cullingMask = LayerMask::Of({0});
    EXPECT_EQ(DrawOrder(), std::vector<std::string>{"shown"});
    EXPECT_TRUE(RenderSystem::SortedFor(nullptr).empty()); // renderers are not overlays
}

TEST_F(Sorting, UnknownLayerDrawsOnDefaultWithOneError) {
    auto s = Solid(Color::white());
    auto* a = AddSprite("a", s, {});
    a->sortingLayerName = "Foreground";
    auto* b = AddSprite("b", s, {});
    b->sortingLayerName = "Background";
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"a", "b"}));
    // A second sort meets the same unknown name again; the count below shows that it is not
    // reported twice.
    DrawOrder();
    int mentions = 0;
    for (auto& e : errors)
        mentions += e.find("\"Foreground\"") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

// The sorted order is what reaches the screen: the later sprite covers the earlier one.
TEST_F(Sorting, FrontSpriteCoversBack) {
    auto* red = AddSprite("red", Solid(Color(1, 0, 0)), {});
    auto* green = AddSprite("green", Solid(Color(0, 1, 0)), {});
    // At equal order the later green would cover red, so this alone brings red to the front.
    red->sortingOrder = 1;
    Color c = Frame()->GetPixel(90, 160);
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.g, 0.1f);
    // The layer outranks the order number: green at order 0 on "Effects" covers red at order 1 on
    // the default layer.
    green->sortingLayerName = "Effects";
    c = Frame()->GetPixel(90, 160);
    EXPECT_GT(c.g, 0.9f);
    // Half-transparent green over red blends.
    green->color.a = 0.5f;
    c = Frame()->GetPixel(90, 160);
    EXPECT_NEAR(c.r, 0.5f, 0.03f);
    EXPECT_NEAR(c.g, 0.5f, 0.03f);
}

// A drawable that is not a renderer (a UI canvas) joins the same queue and the overlay pass.
class ProbeCanvas : public Component, public Drawable {
  public:
    int layer = 0, order = 0;
    bool overlay = false;
    // One entry for each Draw call, null in the overlay pass, so a test can see who drew the
    // canvas and how often.
    std::vector<const Camera*> drawnBy;
    GameObject* drawObject() const override { return gameObject(); }
    bool drawVisible() const override { return isActiveAndEnabled(); }
    int drawSortingLayer() const override { return layer; }
    int drawSortingOrder() const override { return order; }
    float drawZ() const override { return 0; }
    // An overlay answers to the null camera alone and so stays out of every camera's queue.
    // Otherwise the usual camera test of Drawable applies.
    bool DrawnBy(const Camera* c) const override { return overlay ? c == nullptr : Drawable::DrawnBy(c); }
    void Draw(DrawContext& ctx) override {
        drawnBy.push_back(ctx.camera());
        ctx.FillRect(Rect(0, 0, 20, 20), Color(0, 0, 1), DrawSpace::Screen);
    }
};

TEST_F(Sorting, CanvasesSortWithSpritesAndOverlaysDrawLast) {
    auto s = Solid(Color::white());
    AddSprite("effects", s, {})->sortingLayerName = "Effects";
    auto* world = (new GameObject("world canvas"))->AddComponent<ProbeCanvas>();
    // The canvas returns a layer value, not a name, so the name is looked up here.
    world->layer = SortingLayer::GetLayerValueFromName("Props");
    auto* over = (new GameObject("overlay canvas"))->AddComponent<ProbeCanvas>();
    over->overlay = true;
    // The overlay is missing from the camera's queue; it is drawn in the pass without a camera.
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"world canvas", "effects"}));
    auto shot = Frame();
    EXPECT_EQ(world->drawnBy, std::vector<const Camera*>{cam});
    EXPECT_EQ(over->drawnBy, std::vector<const Camera*>{nullptr});
    // Screen space: origin bottom-left.
    EXPECT_GT(shot->GetPixel(5, 315).b, 0.9f);
    // The square covers the lowest 20 rows, which are rows 300 to 319 as GetPixel counts. Row 315
    // is inside it, and row 5 shows the background with blue at 0.2.
    EXPECT_LT(shot->GetPixel(5, 5).b, 0.5f);
}

} // namespace
