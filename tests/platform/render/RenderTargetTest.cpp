/*
 * Checks that pixels survive the trip from a camera to memory or a PNG file, using an off-screen
 * target or a headless window. The scene is drawn by a direct camera call or by a scene step, then
 * read back and sampled at points whose colour follows from the layout. GetPixel counts rows from
 * the top while the rectangles given to ReadPixels count from the bottom, so the sample points
 * have to be converted. The tests share no state, but the active render target is global and has
 * to be cleared by whoever sets it.
 */
#include "RenderTestSupport.h"

#include <SDL_image.h>

#include "platform/render/RenderTexture.h"

using namespace lq;
using namespace lq::test;

namespace {

// What the share picture does: a camera into an off-screen target, read back as RGB, to PNG.
TEST(RenderTarget, CameraIntoTextureReadBackAsRgbPng) {
    ASSERT_EQ(Window::Current(), nullptr); // works without opening anything
    Scene scene;
    auto* camGo = new GameObject("capture");
    camGo->transform()->SetPosition({100, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    // The camera is switched off, yet the direct Render call below still has to draw.
    cam->SetEnabled(false);
    cam->backgroundColor = Color(0, 0, 1, 1);
    // Four pixels at one pixel per unit make a box of 4 x 4 units.
    auto red = Sprite::Create(Checker(4, 4, 4, Color(1, 0, 0), Color(1, 0, 0)), {0.5f, 0.5f}, 1);
    auto* go = new GameObject("box");
    // The 9 x 16 view is centred on x = 100, so its top-left corner is (95.5, 8). Centred there,
    // the box reaches 2 units into the view, which is 20 pixels at 90 / 9 = 10 pixels per unit.
    go->transform()->SetPosition({100 - 4.5f, 8, 0}); // covers the top-left corner of the view
    go->AddComponent<SpriteRenderer>()->sprite = red;

    auto rt = std::make_shared<RenderTexture>(90, 160, 300);
    cam->targetTexture = rt;
    // ReadPixels below takes its pixels from the active target; with no window open there is no
    // screen to read.
    RenderTexture::active = rt.get();
    cam->Render();

    Texture pic(90, 160, TextureFormat::RGB24);
    ASSERT_TRUE(pic.ReadPixels(Rect(0, 0, 90, 160), 0, 0));
    pic.Apply();
    // active is a raw pointer and rt goes away with this test, so leaving it set would hand later
    // tests a dangling target.
    RenderTexture::active = nullptr;
    cam->targetTexture = nullptr;

    EXPECT_EQ(pic.bytesPerPixel(), 3);
    Color corner = pic.GetPixel(2, 2); // top-left
    EXPECT_GT(corner.r, 0.9f);
    EXPECT_LT(corner.b, 0.1f);
    Color middle = pic.GetPixel(45, 80);
    EXPECT_GT(middle.b, 0.9f);

    auto png = pic.EncodeToPNG();
    // SDL reads straight from the vector's memory without copying it, so png has to outlive rw.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    // IMG_LoadPNG_RW leaves its source open. Closing it before the assertion releases it on a
    // failed load too.
    SDL_RWclose(rw);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 90);
    EXPECT_EQ(s->h, 160);
    EXPECT_EQ(s->format->BytesPerPixel, 3);
    SDL_FreeSurface(s);
}

TEST(RenderTarget, ReadPixelsCopiesARectIntoPlace) {
    Scene scene;
    auto window = Window::CreateHeadless(90, 160);
    auto* cam = (new GameObject("cam"))->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    cam->backgroundColor = Color(0, 1, 0, 1);
    auto* sys = scene.GetOrAddSystem<RenderSystem>();
    sys->present = false;
    scene.Step(1.0f / 60);

    // The screen's bottom-left 10 × 10 into a texture at (4, 4) from its bottom.
    Texture t(20, 20);
    // The block fills columns 4 to 13 and, counted from the bottom, rows 4 to 13. In a texture 20
    // high those are rows 6 to 15 from the top, the way GetPixel counts.
    ASSERT_TRUE(t.ReadPixels(Rect(0, 0, 10, 10), 4, 4));
    EXPECT_LT(t.GetPixel(2, 2).a, 0.01f);                  // untouched
    EXPECT_GT(t.GetPixel(5, 12).g, 0.9f);                  // copied (row 12 from the top = 7 from the bottom)
    EXPECT_LT(t.GetPixel(5, 4).a, 0.01f);                  // above the copied block
    // Columns 85 to 94 run past the 90 wide screen, so the call is refused.
    EXPECT_FALSE(t.ReadPixels(Rect(85, 0, 10, 10), 0, 0)); // outside the screen
}

TEST(RenderTarget, SavePngWritesTheScreen) {
    Scene scene;
    auto window = Window::CreateHeadless(90, 160);
    auto* cam = (new GameObject("cam"))->AddComponent<Camera>();
    cam->backgroundColor = Color(1, 0.5f, 0, 1);
    scene.GetOrAddSystem<RenderSystem>()->present = false;
    scene.Step(1.0f / 60);
    std::string path = std::string(LQ_BINARY_DIR) + "/render-screen.png";
    ASSERT_TRUE(window->SavePng(path));
    std::string err;
    auto back = Texture::LoadFile(path, &err);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->width(), 90);
    // The file holds 8 bits a channel, so 0.5 comes back as about 0.498 or 0.502; the tolerance
    // allows for that.
    EXPECT_NEAR(back->GetPixel(40, 40).g, 0.5f, 0.01f);
    EXPECT_FALSE(window->SavePng("/nonexistent-dir/x.png"));
}

} // namespace

namespace {

// Video frames are written into a render texture from the CPU; whatever draws it shows them.
TEST(RenderTarget, CpuFramesReplaceRenderTextureContent) {
    Scene scene;
    auto window = Window::CreateHeadless(90, 160);
    auto* cam = (new GameObject("cam"))->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    scene.GetOrAddSystem<RenderSystem>()->present = false;
    auto rt = std::make_shared<RenderTexture>(8, 8);
    auto* sr = (new GameObject("screen"))->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(rt, {0.5f, 0.5f}, 1); // 8 × 8 units: covers the view's middle
    // Fills all 64 pixels with one opaque colour, uploads them, steps the scene and returns the
    // centre of the screen. Apply has to come before the step, so that the frame drawn uses the
    // new pixels.
    auto frame = [&](uint8_t r, uint8_t g) {
        std::vector<uint8_t> px(8 * 8 * 4);
        for (size_t i = 0; i < px.size(); i += 4)
            px[i] = r, px[i + 1] = g, px[i + 2] = 0, px[i + 3] = 255;
        rt->SetPixelsRGBA(8, 8, px.data());
        rt->Apply();
        scene.Step(1.0f / 60);
        return window->Capture()->GetPixel(45, 80);
    };
    EXPECT_GT(frame(255, 0).r, 0.95f);
    // The second frame swaps the channels, so a renderer that kept the first upload would still
    // show red and fail.
    Color c = frame(0, 255);
    EXPECT_LT(c.r, 0.05f);
    EXPECT_GT(c.g, 0.95f);
}

} // namespace
