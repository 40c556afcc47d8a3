/*
 * Renders two fixed world scenes, one of sprites and one of strips and lines, and compares each
 * with its stored picture. The base fixture supplies the window, the 9 × 16 unit camera, the
 * capture and the comparison; the tests only place objects and set renderer properties. At 180 ×
 * 320 pixels one unit is 20 px, which gives the sizes below their meaning on screen.
 */
#include "RenderTestSupport.h"

#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PolylineRenderer.h"

using namespace lq;
using namespace lq::test;

namespace {

class GoldenImage : public RenderFixture {
  protected:
    // Uses EXPECT because an ASSERT cannot return from a function that yields a value. On a failed
    // load the failure is recorded and null is returned, hence the check before the size is set.
    std::shared_ptr<Sprite> Arrow() {
        std::string err;
        auto s = Sprite::LoadFile(DataPath("arrow.svg"), &err);
        EXPECT_TRUE(s) << err;
        if (s) s->pixelsPerUnit = 20; // 3 × 1.5 units
        return s;
    }
};

// Sprites under every placement the game uses: plain, turned, stretched, flipped by flag and by
// negative scale, faded, outlined, plus a bitmap sprite behind them.
TEST_F(GoldenImage, SpritesPlacedTurnedFlippedFaded) {
    // 16 pixels at 4 per unit make a floor of 4 × 4 units, and each checker cell is one unit wide.
    auto floor = Sprite::Create(Checker(16, 16, 4, Color(0.3f, 0.3f, 0.35f), Color(0.4f, 0.4f, 0.45f)),
                                {0.5f, 0.5f}, 4);
    auto* bg = AddSprite("floor", floor, {0, -5, 0});
    bg->sortingLayerName = "Background";

    auto arrow = Arrow();
    // One sprite is shared by all the arrows, so turning, flipping and tinting must stay with each
    // renderer or object and not leak to the others.
    AddSprite("plain", arrow, {-2.3f, 6.0f, 0});
    AddSprite("turned", arrow, {2.3f, 6.0f, 0})->transform()->SetEulerAngles({0, 0, 30});
    AddSprite("stretched", arrow, {-1.5f, 3.5f, 0})->transform()->SetLocalScale({1.6f, 0.5f, 1});
    AddSprite("flipX", arrow, {2.8f, 3.5f, 0})->flipX = true;
    AddSprite("negScaleY", arrow, {-2.3f, 1.0f, 0})->transform()->SetLocalScale({1, -1, 1});
    auto* faded = AddSprite("faded", arrow, {2.3f, 1.0f, 0});
    faded->color = Color(1, 1, 1, 0.35f);
    auto* outlined = AddSprite("outlined", arrow, {0, -2.0f, 0});
    // The outline material goes in first, so that the width set through `material()` applies to it
    // and not to the default one.
    outlined->SetSharedMaterial(Material::Builtin("builtin/outline"));
    outlined->material()->outlineWidth = 0.12f;
    auto* tinted = AddSprite("tinted", arrow, {0, -5.5f, 0});
    tinted->color = Color(0.3f, 1.0f, 0.5f, 1);
    tinted->size = {4, 1};
    // Lifts the tinted arrow above the floor, which lies behind it on the "Background" layer.
    tinted->sortingLayerName = "Props";

    ExpectGolden(Frame(), "sprites");
}

// The arm strip (tiled texture along a bent centre line) and thin and wide polylines.
TEST_F(GoldenImage, ArmStripAndPolylines) {
    // The height is a single cell, so the checker turns into four stripes across, 8 px each, in
    // alternating colours.
    auto stripes = Checker(32, 8, 8, Color(0.96f, 0.94f, 0.9f), Color(0.23f, 0.29f, 0.42f));
    auto* armGo = new GameObject("arm");
    auto* mesh = armGo->AddComponent<MeshRenderer>();
    mesh->sortingLayerName = "Arm";
    mesh->material()->mainTexture = stripes;
    // The renderer pulls its centre line and width from this callback, which replaces the whole
    // point list.
    mesh->source = [](std::vector<Vector2>& pts, float& width) {
        pts = {{-3.5f, -6}, {-3.5f, 0}, {0, 3}, {3.5f, 3}, {3.5f, 6.5f}};
        width = 0.6f;
    };

    auto* hintGo = new GameObject("hint");
    auto* hint = hintGo->AddComponent<PolylineRenderer>();
    hint->points = {{-4, -7}, {0, -4}, {4, -7}};
    // 0.05 units is a single pixel here, the thin extreme; the wide line below grows from 2 px to
    // 12 px.
    hint->startWidth = hint->endWidth = 0.05f;
    hint->sortingOrder = -4;
    hint->color = Color(1, 1, 1, 1);

    auto* wideGo = new GameObject("wide");
    auto* wide = wideGo->AddComponent<PolylineRenderer>();
    wide->points = {{-4, 7}, {-1, 5}, {2, 7.5f}};
    wide->startWidth = 0.1f;
    wide->endWidth = 0.6f;
    wide->color = Color(1.0f, 0.45f, 0.2f, 0.8f);

    // Local points follow the object.
    auto* localGo = new GameObject("local");
    localGo->transform()->SetPosition({1.5f, -1.5f, 0});
    localGo->transform()->SetEulerAngles({0, 0, 45});
    auto* local = localGo->AddComponent<PolylineRenderer>();
    local->useWorldSpace = false;
    local->loop = true;
    // A square of side 2, closed by `loop`. Turned by 45° about (1.5, -1.5), its corner (-1, -1)
    // lands near (1.5, -2.91).
    local->points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    local->startWidth = local->endWidth = 0.15f;
    local->color = Color(0.4f, 0.9f, 0.4f, 1);

    auto shot = Frame();
    // Five points give four stretches, which need 8 triangles as plain quads; more than that shows
    // they were split at tile borders.
    EXPECT_GT(mesh->lastTriangleCount(), 8); // tiles split the stretches
    ExpectGolden(shot, "strips");

    // Swapping the main texture changes only this renderer's look.
    mesh->material()->mainTexture = Checker(8, 8, 8, Color(1, 0.2f, 0.2f), Color(1, 0.2f, 0.2f));
    auto swapped = Frame();
    Vector3 onArm = cam->WorldToScreenPoint({-3.5f, -3, 0});
    // Screen y counts from the bottom and pixel rows from the top, so y is turned over. The point
    // (-3.5, -3) is about 100 px up, which becomes row 219 of 320.
    Color c = swapped->GetPixel(int(onArm.x), swapped->height() - 1 - int(onArm.y));
    EXPECT_NEAR(c.r, 1.0f, 0.05f);
    EXPECT_NEAR(c.g, 0.2f, 0.05f);
}

} // namespace
