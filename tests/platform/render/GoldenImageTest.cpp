#include "RenderTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/RenderInternal.h"
#include "platform/render/SoftwareBlit.h"

using namespace lq;
using namespace lq::test;

namespace {

class GoldenImage : public RenderFixture {
  protected:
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
    auto floor = Sprite::Create(Checker(16, 16, 4, Color(0.3f, 0.3f, 0.35f), Color(0.4f, 0.4f, 0.45f)),
                                {0.5f, 0.5f}, 4);
    auto* bg = AddSprite("floor", floor, {0, -5, 0});
    bg->sortingLayerName = "Background";

    auto arrow = Arrow();
    AddSprite("plain", arrow, {-2.3f, 6.0f, 0});
    AddSprite("turned", arrow, {2.3f, 6.0f, 0})->transform()->SetEulerAngles({0, 0, 30});
    AddSprite("stretched", arrow, {-1.5f, 3.5f, 0})->transform()->SetLocalScale({1.6f, 0.5f, 1});
    AddSprite("flipX", arrow, {2.8f, 3.5f, 0})->flipX = true;
    AddSprite("negScaleY", arrow, {-2.3f, 1.0f, 0})->transform()->SetLocalScale({1, -1, 1});
    auto* faded = AddSprite("faded", arrow, {2.3f, 1.0f, 0});
    faded->color = Color(1, 1, 1, 0.35f);
    auto* outlined = AddSprite("outlined", arrow, {0, -2.0f, 0});
    outlined->SetSharedMaterial(Material::Builtin("builtin/outline"));
    outlined->material()->outlineWidth = 0.12f;
    auto* tinted = AddSprite("tinted", arrow, {0, -5.5f, 0});
    tinted->color = Color(0.3f, 1.0f, 0.5f, 1);
    tinted->size = {4, 1};
    tinted->sortingLayerName = "Props";

    ExpectGolden(Frame(), "sprites");
}

// The arm strip (tiled texture along a bent centre line) and thin and wide polylines.
TEST_F(GoldenImage, ArmStripAndPolylines) {
    auto stripes = Checker(32, 8, 8, Color(0.96f, 0.94f, 0.9f), Color(0.23f, 0.29f, 0.42f));
    auto* armGo = new GameObject("arm");
    auto* mesh = armGo->AddComponent<MeshRenderer>();
    mesh->sortingLayerName = "Arm";
    mesh->material()->mainTexture = stripes;
    mesh->source = [](std::vector<Vector2>& pts, float& width) {
        pts = {{-3.5f, -6}, {-3.5f, 0}, {0, 3}, {3.5f, 3}, {3.5f, 6.5f}};
        width = 0.6f;
    };

    auto* hintGo = new GameObject("hint");
    auto* hint = hintGo->AddComponent<PolylineRenderer>();
    hint->points = {{-4, -7}, {0, -4}, {4, -7}};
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
    local->points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    local->startWidth = local->endWidth = 0.15f;
    local->color = Color(0.4f, 0.9f, 0.4f, 1);

    auto shot = Frame();
    EXPECT_GT(mesh->lastTriangleCount(), 8); // tiles split the stretches
    ExpectGolden(shot, "strips");

    // Swapping the main texture changes only this renderer's look.
    mesh->material()->mainTexture = Checker(8, 8, 8, Color(1, 0.2f, 0.2f), Color(1, 0.2f, 0.2f));
    auto swapped = Frame();
    Vector3 onArm = cam->WorldToScreenPoint({-3.5f, -3, 0});
    Color c = swapped->GetPixel(int(onArm.x), swapped->height() - 1 - int(onArm.y));
    EXPECT_NEAR(c.r, 1.0f, 0.05f);
    EXPECT_NEAR(c.g, 0.2f, 0.05f);
}

// The retraction draws the arm as a polyline: tiled, it shows the same stripes as the arm's strip
// along the same line, and dropping the line's last point leaves the rest of the stripes in place.
TEST_F(GoldenImage, TiledPolylineMatchesTheArmStrip) {
    auto stripes = Checker(32, 8, 8, Color(0.96f, 0.94f, 0.9f), Color(0.23f, 0.29f, 0.42f));
    const std::vector<Vector2> line = {{-3.5f, -5}, {-3.5f, 0}, {3.0f, 4}};
    auto* armGo = new GameObject("arm");
    auto* mesh = armGo->AddComponent<MeshRenderer>();
    mesh->material()->mainTexture = stripes;
    mesh->source = [line](std::vector<Vector2>& pts, float& width) {
        pts = line;
        width = 0.6f;
    };
    auto armShot = Frame();
    armGo->SetActive(false);

    auto* polyGo = new GameObject("retracting");
    auto* poly = polyGo->AddComponent<PolylineRenderer>();
    poly->material()->mainTexture = stripes;
    poly->textureMode = PolylineRenderer::TextureMode::Tile;
    poly->startWidth = poly->endWidth = 0.6f;
    for (Vector2 p : line)
        poly->points.push_back({p.x, p.y, 0});
    auto polyShot = Frame();
    poly->SetPositionCount(2); // the hand reached the last bend
    auto shorterShot = Frame();

    int same = 0, sameShorter = 0, samples = 0;
    for (float y = -4.8f; y < -0.2f; y += 0.07f) { // along the first leg, which stays
        Vector3 s = cam->WorldToScreenPoint({-3.5f, y, 0});
        int px = int(s.x), py = polyShot->height() - 1 - int(s.y);
        auto close = [&](const std::shared_ptr<Texture>& a) {
            Color x = a->GetPixel(px, py), w = armShot->GetPixel(px, py);
            return std::max({std::fabs(x.r - w.r), std::fabs(x.g - w.g), std::fabs(x.b - w.b)}) < 0.1f;
        };
        ++samples;
        same += close(polyShot);
        sameShorter += close(shorterShot);
    }
    EXPECT_GE(same, samples * 9 / 10);
    EXPECT_GE(sameShorter, samples * 9 / 10);

    poly->textureMode = PolylineRenderer::TextureMode::Stretch; // the smeared band
    auto stretched = Frame();
    int differ = 0;
    for (float y = -4.8f; y < -0.2f; y += 0.07f) {
        Vector3 s = cam->WorldToScreenPoint({-3.5f, y, 0});
        Color x = stretched->GetPixel(int(s.x), stretched->height() - 1 - int(s.y));
        Color w = armShot->GetPixel(int(s.x), armShot->height() - 1 - int(s.y));
        differ += std::max({std::fabs(x.r - w.r), std::fabs(x.g - w.g), std::fabs(x.b - w.b)}) >= 0.1f;
    }
    EXPECT_GT(differ, samples / 4) << "the check sees a stretched texture";
}

} // namespace

namespace {

// The software renderer blits upright and turned rectangles instead of filling triangles; both
// ways must put every pixel in the same place (flips, mirrored scales, outlines, sub-rectangles).
TEST_F(GoldenImage, BlitAndTrianglePathsAgree) {
    auto arrow = Sprite::LoadFile(DataPath("arrow.svg"));
    ASSERT_TRUE(arrow);
    arrow->pixelsPerUnit = 20;
    // Drawn near its own size, as the game's pictures are: magnified far, the two ways sample
    // texel edges differently.
    auto sheet = Checker(128, 64, 16, Color(1, 0.5f, 0), Color(0, 0.5f, 1));
    auto part = Sprite::Create(sheet, Rect(16, 0, 64, 64), {0.25f, 0.5f}, 20); // part of a sheet
    struct Placed {
        Vector3 pos, scale;
        float angle;
        bool flipX, flipY, outline;
        std::shared_ptr<Sprite> sprite;
    } placed[] = {
        {{-2, 6}, {1, 1, 1}, 0, false, false, false, arrow},
        {{2, 6}, {1, 1, 1}, 40, true, false, false, arrow},
        {{-2, 3}, {-1, 1, 1}, 0, false, false, true, arrow},
        {{2, 3}, {1, -1.5f, 1}, -70, false, false, false, arrow},
        {{-2, 0}, {1, 1, 1}, 180, false, true, false, arrow},
        {{2, 0}, {0.7f, 1.3f, 1}, 15, true, true, true, arrow},
        {{-2, -4}, {1, 1, 1}, 0, false, false, false, part},
        {{2, -4}, {1, 1, 1}, 30, true, false, false, part},
    };
    for (auto& p : placed) {
        auto* sr = AddSprite("s", p.sprite, p.pos);
        sr->transform()->SetLocalScale(p.scale);
        sr->transform()->SetEulerAngles({0, 0, p.angle});
        sr->flipX = p.flipX;
        sr->flipY = p.flipY;
        if (p.outline) sr->SetSharedMaterial(Material::Builtin("builtin/outline"));
    }
    auto blit = Frame();
    int blitCalls = system->lastDrawCalls;
    render_internal::ForceTriangles(true);
    auto tris = Frame();
    render_internal::ForceTriangles(false);
    EXPECT_LT(system->lastDrawCalls, blitCalls); // the triangles went out in batches
    ASSERT_TRUE(blit && tris);
    int bad = 0;
    for (int y = 0; y < blit->height(); ++y)
        for (int x = 0; x < blit->width(); ++x) {
            Color a = blit->GetPixel(x, y), b = tris->GetPixel(x, y);
            if (std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) > 0.25f) ++bad;
        }
    // Edges may fall a pixel apart; a wrong flip or turn differs over whole shapes.
    EXPECT_LT(bad, blit->width() * blit->height() / 60) << bad << " pixels differ";
}

} // namespace

namespace {

// Turned pictures on the software renderer are drawn by our own blitter straight into the screen
// surface; they must be the pixels SDL's own rotation gives, wherever the viewport sits, for
// every angle, mirror, fade, tint, part of a sheet and picture cut by the screen's edge.
TEST_F(GoldenImage, TurnedBlitsMatchSdlRotation) {
    window->SetHeadlessSize(230, 320); // letterboxed: the game's screen starts 25 pixels in
    auto arrow = Sprite::LoadFile(DataPath("arrow.svg"));
    ASSERT_TRUE(arrow);
    arrow->pixelsPerUnit = 20;
    auto sheet = Checker(128, 64, 16, Color(1, 0.5f, 0), Color(0, 0.5f, 1));
    auto part = Sprite::Create(sheet, Rect(16, 0, 64, 64), {0.25f, 0.5f}, 20);
    auto bg = Sprite::Create(Checker(16, 16, 4, Color(0.3f, 0.3f, 0.35f), Color(0.6f, 0.4f, 0.45f)),
                             {0.5f, 0.5f}, 1);
    AddSprite("bg", bg, {0, 0, 0})->sortingLayerName = "Background";
    for (int i = 0; i < 24; ++i) {
        auto* sr =
            AddSprite("s", i % 4 == 3 ? part : arrow, {-4.6f + (i % 4) * 3.1f, -7.9f + (i / 4) * 3.2f, 0});
        sr->transform()->SetEulerAngles({0, 0, -170.0f + i * 14.7f});
        float s = 0.55f + (i % 5) * 0.2f;
        sr->transform()->SetLocalScale({i % 3 == 0 ? -s : s, s * (i % 2 ? 1.15f : 0.9f), 1});
        sr->flipY = i % 7 == 2;
        sr->sortingLayerName = "Props";
        if (i % 3 == 1) sr->color = Color(1, 1, 1, 0.45f);
        if (i % 5 == 4) sr->color = Color(0.3f, 1.0f, 0.6f, 0.8f);
        if (i == 9) sr->SetSharedMaterial(Material::Builtin("builtin/outline"));
    }
    render_internal::UseSdlRotation(true);
    auto sdl = Frame();
    render_internal::UseSdlRotation(false);
    // With and without the eight-pixel path (a processor without AVX2 takes the four-pixel one).
    std::shared_ptr<Texture> previous;
    for (bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "eight pixels at a time" : "four pixels at a time");
        const bool was = render_internal::UseWideBlits(wide);
        auto own = Frame();
        render_internal::UseWideBlits(was);
        ASSERT_TRUE(own && sdl);
        // Both paths pick the same texels and blend them with the same rounding.
        if (previous) {
            int differ = 0;
            for (int y = 0; y < own->height(); ++y)
                for (int x = 0; x < own->width(); ++x)
                    differ += !(own->GetPixel(x, y) == previous->GetPixel(x, y));
            EXPECT_EQ(differ, 0);
        }
        previous = own;
        ASSERT_EQ(own->width(), 180);
        int moved = 0;
        float worst = 0;
        for (int y = 0; y < own->height(); ++y)
            for (int x = 0; x < own->width(); ++x) {
                Color a = own->GetPixel(x, y), b = sdl->GetPixel(x, y);
                float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
                worst = std::max(worst, d);
                moved += d > 8.0f / 255;
            }
        // Blending rounds a few steps apart (SDL truncates); a texel picked differently shows as a
        // pixel far off.
        EXPECT_EQ(moved, 0) << "worst channel difference " << worst * 255;
    }
}

// Textured strips (the arm) on the software renderer are filled by our own rasteriser straight
// into the screen surface: the pixels SDL's own triangle fill gives, to the bit, wherever the
// viewport sits, faded, tinted, cut by the screen's edge, from RGBA and RGB pictures. (A quad
// that is an exact level rectangle SDL copies as a picture instead, a texel apart here and there;
// ours is filled like the rest of its strip.)
TEST_F(GoldenImage, StripsMatchSdlTriangles) {
    window->SetHeadlessSize(230, 320); // letterboxed: the game's screen starts 25 pixels in
    auto bg = Sprite::Create(Checker(16, 16, 4, Color(0.3f, 0.3f, 0.35f), Color(0.6f, 0.4f, 0.45f)),
                             {0.5f, 0.5f}, 1);
    AddSprite("bg", bg, {0, 0, 0})->sortingLayerName = "Background";
    // Every texel its own colour, so a texel picked one off shows.
    auto stripes = std::make_shared<Texture>(32, 8);
    auto rgb = std::make_shared<Texture>(24, 6, TextureFormat::RGB24);
    for (auto& t : {stripes, rgb}) {
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x)
                t->SetPixel(x, y, Color(x / 31.0f, y / 7.0f, (x + y) % 2 ? 0.9f : 0.2f, y == 7 ? 0.5f : 1));
        t->Apply();
    }
    struct Case {
        std::vector<Vector2> points;
        float width, tile;
        Color color;
        std::shared_ptr<Texture> texture;
    };
    const Case cases[] = {
        {{{-3.5f, -6}, {-3.5f, 0}, {0, 3}, {3.5f, 3}, {3.5f, 6.5f}}, 0.6f, 0, Color::white(), stripes},
        {{{-6, -7}, {2, -5}, {5.5f, -7.5f}}, 0.9f, 0.7f, Color(1, 1, 1, 0.5f), stripes}, // past the edges
        {{{-4, 7}, {-1, 5}, {2, 7.5f}, {4.8f, 5.2f}}, 0.4f, 0.5f, Color(0.4f, 1, 0.7f, 1), rgb},
        {{{1.2f, -2}, {-2.3f, 1.3f}, {-0.4f, 4.1f}}, 1.3f, 0, Color(1, 0.6f, 0.6f, 0.8f), stripes},
        {{{2.5f, -7}, {2.5f, -3}}, 0.8f, 0.6f, Color::white(), stripes}, // an exact upright rectangle
    };
    for (const Case& c : cases) {
        auto* mesh = (new GameObject("strip"))->AddComponent<MeshRenderer>();
        mesh->sortingLayerName = "Arm";
        mesh->material()->mainTexture = c.texture;
        mesh->tileLength = c.tile;
        mesh->color = c.color;
        mesh->source = [&c](std::vector<Vector2>& points, float& width) {
            points = c.points;
            width = c.width;
        };
    }
    render_internal::UseSdlRotation(true); // everything through SDL
    auto sdl = Frame();
    render_internal::UseSdlRotation(false);
    auto own = Frame();
    ASSERT_TRUE(own && sdl);
    int differ = 0;
    for (int y = 0; y < own->height(); ++y)
        for (int x = 0; x < own->width(); ++x)
            differ += !(own->GetPixel(x, y) == sdl->GetPixel(x, y));
    EXPECT_EQ(differ, 0);
}

// The camera's clear is left out only when an opaque, unfaded picture covers its whole view;
// anything less lets the clear colour show where it always did.
TEST_F(GoldenImage, CameraClearShowsUnlessAnOpaquePictureCoversTheView) {
    window->SetHeadlessSize(180, 320);
    cam->backgroundColor = Color(1, 0, 0, 1);
    const Color grey(0.5f, 0.5f, 0.5f, 1);
    auto solid = Checker(9, 16, 16, grey, grey);
    auto holed = Checker(9, 16, 16, grey, grey);
    holed->SetPixel(0, 0, Color::clear()); // the top-left corner
    holed->Apply();
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        float width, alpha;
        bool clearShows;
    };
    const Case cases[] = {{"opaque, covering", solid, 9, 1, false},
                          {"opaque, narrower than the view", solid, 8, 1, true},
                          {"covering, faded", solid, 9, 0.5f, true},
                          {"covering, with a clear pixel", holed, 9, 1, true}};
    SpriteRenderer* bg = AddSprite("bg", nullptr, {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bg->sprite = Sprite::Create(c.texture, {0.5f, 0.5f}, 1);
        bg->transform()->SetLocalScale({c.width / 9, 1, 1});
        bg->color = Color(1, 1, 1, c.alpha);
        Frame(); // the previous case's picture must not survive either
        auto shot = Frame();
        ASSERT_TRUE(shot);
        Color corner = shot->GetPixel(2, 2);
        EXPECT_EQ(corner.r > 0.7f, c.clearShows) << corner.r << " " << corner.g;
        Color middle = shot->GetPixel(90, 160);
        EXPECT_NEAR(middle.g, c.alpha * 0.5f, 0.02f);
    }
}

} // namespace
