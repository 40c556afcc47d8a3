/*
 * Loads sprites, textures and materials from files and checks sizes, pixels, error texts and
 * sharing. A vector sprite takes its size from the SVG text alone and is drawn into textures
 * later, on request, with one cached texture for a range of similar sizes. Loads by resource path
 * depend on the root folder held by Resources, so tests that change it put the old one back before
 * their first assertion on the results. The material tests end with the rule that a renderer
 * changes a private copy and not the shared material.
 */
#include "RenderTestSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/Resources.h"
#include "platform/render/Material.h"

using namespace lq;
using namespace lq::test;

namespace {

// Sprites load without any window: size, pivot and scale come from the file alone.
TEST(SpriteAsset, SvgSizeWithoutRenderer) {
    // Without this check a window left by another test could hide a dependency on the renderer.
    ASSERT_EQ(Window::Current(), nullptr);
    std::string err;
    auto arrow = Sprite::LoadFile(DataPath("arrow.svg"), &err);
    ASSERT_TRUE(arrow) << err;
    EXPECT_TRUE(arrow->isVector());
    EXPECT_EQ(arrow->rect.width, 60);
    EXPECT_EQ(arrow->rect.height, 30);
    EXPECT_FLOAT_EQ(arrow->pixelsPerUnit, 60);
    // World size is pixels divided by pixelsPerUnit: 60 / 60 = 1.
    EXPECT_FLOAT_EQ(arrow->worldSize().x, 1.0f);
    EXPECT_FLOAT_EQ(arrow->pivot.x, 0.5f);
    EXPECT_EQ(arrow->cachedSizes(), 0u); // nothing rasterised yet

    // viewBox only, with a side file.
    auto box = Sprite::LoadFile(DataPath("box.svg"), &err);
    ASSERT_TRUE(box) << err;
    EXPECT_EQ(box->rect.width, 40);
    EXPECT_FLOAT_EQ(box->pivot.y, 0.0f);
    // 40 pixels across 2 world units means 20 pixels per unit, which with the pivot at y = 0
    // differs from the arrow's values.
    EXPECT_FLOAT_EQ(box->worldSize().x, 2.0f);
}

// How the size is read from the <svg> start tag: plain pixel lengths, else the viewBox.
TEST(SpriteAsset, SvgSizeFromTheStartTag) {
    // The cases aim at easy misreadings: "stroke-width" must not be taken for "width", spaces and
    // either kind of quote are allowed, and commas may separate the viewBox numbers. Percentages
    // and em are not pixel lengths, so the viewBox decides. A width without a height or viewBox,
    // or a viewBox of zero width, is refused.
    struct Case {
        const char* tag;
        float w, h; // 0: refused
    } cases[] = {
        {R"(<svg width="60" height="30">)", 60, 30},
        {R"(<svg  width = ' 12.5px '  height='8px'>)", 12.5f, 8},
        {R"(<svg stroke-width="3" width="100%" height="100%" viewBox="0 0 40 20">)", 40, 20},
        {R"(<svg viewBox="-5,-5, 64,32">)", 64, 32},
        {R"(<svg width="2em" height="3em" viewBox="0 0 7 9">)", 7, 9},
        {R"(<svg width="10">)", 0, 0},
        {R"(<svg viewBox="0 0 0 9">)", 0, 0},
    };
    std::string dir =
        (std::filesystem::temp_directory_path() / ("lq-svg-size-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    for (auto& c : cases) {
        std::string path = dir + "/s.svg";
        {
            // The inner block closes the stream, so the text is on disk before the sprite is
            // loaded.
            std::ofstream f(path);
            f << c.tag << "<rect width=\"1\" height=\"1\"/></svg>";
        }
        std::string err;
        auto s = Sprite::LoadFile(path, &err);
        // Zero is the table's own mark for a refused tag, written as a literal, so the exact
        // comparison is sound.
        if (c.w == 0) {
            EXPECT_FALSE(s) << c.tag;
            continue;
        }
        ASSERT_TRUE(s) << c.tag << ": " << err;
        EXPECT_FLOAT_EQ(s->rect.width, c.w) << c.tag;
        EXPECT_FLOAT_EQ(s->rect.height, c.h) << c.tag;
    }
    std::filesystem::remove_all(dir);
}

TEST(SpriteAsset, BadFilesNameTheFile) {
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {{"missing.svg", "missing file"},
                 {"nosize.svg", "width and height"},
                 {"broken.svg", "not an SVG"},
                 {"missing.png", "missing file"}};
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(Sprite::LoadFile(DataPath(c.file), &err)) << c.file;
        // The message has to name the file as well as the reason, since a bare reason would not
        // lead anyone to the picture.
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST(SpriteAsset, RasterisedPerSizeBucket) {
    auto arrow = Sprite::LoadFile(DataPath("arrow.svg"));
    ASSERT_TRUE(arrow);
    Rect uv;
    auto small = arrow->TextureFor(60, 30, uv);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 60);
    // Comparing the pointers shows that the texture was reused and not drawn again at 59 by 29.
    EXPECT_EQ(arrow->TextureFor(59, 29, uv), small); // same bucket
    auto big = arrow->TextureFor(240, 120, uv);
    EXPECT_GE(big->width(), 240);
    // A bucket may round up but never below the request, and by less than a fifth: 240 may give up
    // to 287 pixels.
    EXPECT_LT(big->width(), 240 * 1.2f);
    // Three requests, two textures: 60 and 59 share one.
    EXPECT_EQ(arrow->cachedSizes(), 2u);
    // The picture itself: the arrow's yellow head on the right, transparent corners.
    Color head = big->GetPixel(int(big->width() * 0.75f), big->height() / 2);
    EXPECT_GT(head.r, 0.9f);
    EXPECT_GT(head.g, 0.6f);
    EXPECT_LT(big->GetPixel(1, 1).a, 0.1f);
}

TEST(SpriteAsset, PngRoundTripAndResourcePaths) {
    auto tex = Checker(6, 4, 2, Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f));
    auto png = tex->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    // The second byte of every PNG signature is the letter P; the signature is eight bytes long,
    // hence the size check above.
    EXPECT_EQ(png[1], 'P');
    std::string dir = std::string(LQ_BINARY_DIR) + "/render-assets";
    std::filesystem::create_directories(dir + "/sprites");
    {
        FILE* f = std::fopen((dir + "/sprites/tile.png").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    // The root is shared by all tests in the process. It is restored before the assertions,
    // because a failing ASSERT leaves the test at once and would skip the reset.
    std::string oldRoot = Resources::Root();
    Resources::SetRoot(dir);
    std::string err;
    auto s = Resources::Load<Sprite>("sprites/tile.png", &err);
    auto t = Resources::Load<Texture>("sprites/tile.png", &err);
    // Loaded last, so that err holds this failure when it is checked below.
    auto missing = Resources::Load<Sprite>("sprites/none.svg", &err);
    Resources::SetRoot(oldRoot);
    ASSERT_TRUE(s) << err;
    ASSERT_TRUE(t);
    EXPECT_FALSE(missing);
    EXPECT_NE(err.find("none.svg"), std::string::npos);
    // The sprite keeps the path it was asked for, not the full path on disk.
    EXPECT_EQ(s->path, "sprites/tile.png");
    EXPECT_EQ(s->rect.width, 6);
    EXPECT_EQ(t->width(), 6);
    Color c = t->GetPixel(2, 0);
    // Blue stays at 1 although alpha is a half, so the colour was not multiplied by alpha on the
    // way. The tolerance allows for eight-bit rounding: 128 / 255 is about 0.502.
    EXPECT_NEAR(c.b, 1.0f, 0.01f);
    EXPECT_NEAR(c.a, 0.5f, 0.01f);
}

TEST(SpriteAsset, GameArtLoadsByResourcePath) {
    std::string err;
    auto body = Resources::Load<Sprite>("sprites/hero/body.svg", &err);
    ASSERT_TRUE(body) << err;
    EXPECT_GT(body->worldSize().x, 0.5f);
    // The same kind of SVG file can also be loaded directly as a texture, with no size asked for.
    auto arm = Resources::Load<Texture>("sprites/hero/arm_normal.svg", &err);
    ASSERT_TRUE(arm) << err;
    EXPECT_GT(arm->width(), arm->height()); // the arm texture runs along the strip
}

TEST(MaterialAsset, BuiltinsJsonAndErrors) {
    std::string err;
    auto normal = Resources::Load<Material>("builtin/normal", &err);
    auto outline = Resources::Load<Material>("builtin/outline", &err);
    ASSERT_TRUE(normal && outline);
    EXPECT_EQ(normal->style, RenderStyle::Normal);
    EXPECT_EQ(outline->style, RenderStyle::Outline);

    std::string oldRoot = Resources::Root();
    Resources::SetRoot(std::string(LQ_TEST_DIR) + "/platform/render/data");
    auto glow = Resources::Load<Material>("materials/glow.json", &err);
    // Separate strings keep the two failures apart, so each message is tested on its own.
    std::string badErr, missingErr;
    auto bad = Resources::Load<Material>("materials/bad.json", &badErr);
    auto missing = Resources::Load<Material>("materials/none.json", &missingErr);
    Resources::SetRoot(oldRoot);
    ASSERT_TRUE(glow) << err;
    EXPECT_EQ(glow->style, RenderStyle::Outline);
    EXPECT_FLOAT_EQ(glow->outlineWidth, 0.1f);
    EXPECT_FLOAT_EQ(glow->color.a, 0.5f);
    EXPECT_FALSE(bad);
    // The message gives the file and then the JSON path of the bad setting.
    EXPECT_NE(badErr.find("materials/bad.json: /style"), std::string::npos) << badErr;
    EXPECT_FALSE(missing);
    EXPECT_NE(missingErr.find("materials/none"), std::string::npos) << missingErr;

    // Numbers a float cannot hold are refused, naming the setting.
    for (const char* text : {R"({"outlineWidth": 1e300})", R"({"color": [1, 1e39, 1]})",
                             R"({"mainTextureScale": [1, -1e300]})"}) {
        std::string why;
        EXPECT_FALSE(Material::FromJson(nlohmann::json::parse(text), why)) << text;
        // Skipping the opening brace and quote leaves the first five letters of the key, such as
        // "outli" or "color", which the message must contain.
        EXPECT_NE(why.find(std::string(text).substr(2, 5)), std::string::npos) << why;
    }
}

// Changing one renderer's material never changes another's.
TEST(MaterialAsset, RendererCopiesBeforeChanging) {
    Scene scene;
    auto shared = Material::Builtin("builtin/normal");
    auto* a = (new GameObject("a"))->AddComponent<SpriteRenderer>();
    auto* b = (new GameObject("b"))->AddComponent<SpriteRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    auto tex = std::make_shared<Texture>(2, 2);
    // Asking for material() gives this renderer its own copy, and the texture is set on that copy.
    // The checks below look at all three places: a's copy, b's view and the shared original.
    a->material()->mainTexture = tex;
    EXPECT_EQ(a->drawMaterial()->mainTexture, tex);
    EXPECT_EQ(b->drawMaterial()->mainTexture, nullptr);
    EXPECT_EQ(shared->mainTexture, nullptr);
    // Replacing the shared material drops the stale copy.
    auto outline = Material::Builtin("builtin/outline");
    // The field is assigned directly, with no setter call to announce the change, so drawMaterial
    // has to notice by itself that the copy came from another material.
    a->sharedMaterial = outline;
    EXPECT_EQ(a->drawMaterial(), outline.get());
}

} // namespace
