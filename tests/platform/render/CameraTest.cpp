#include "RenderTestSupport.h"

#include "platform/render/Screen.h"

using namespace lq;
using namespace lq::test;

namespace {

class CameraSpace : public RenderFixture {};

TEST_F(CameraSpace, NineBySixteenViewAndRoundTrip) {
    // 180 × 320 screen, orthographic size 8: 20 px per unit, 9 × 16 units.
    EXPECT_EQ(cam->pixelWidth(), 180);
    EXPECT_EQ(cam->pixelHeight(), 320);
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 20.0f);
    Vector3 bl = cam->ScreenToWorldPoint({0, 0, 10});
    Vector3 tr = cam->ScreenToWorldPoint({180, 320, 10});
    EXPECT_NEAR(bl.x, -4.5f, 1e-4f);
    EXPECT_NEAR(bl.y, -8.0f, 1e-4f);
    EXPECT_NEAR(bl.z, 0.0f, 1e-4f); // 10 in front of a camera at z = −10
    EXPECT_NEAR(tr.x, 4.5f, 1e-4f);
    EXPECT_NEAR(tr.y, 8.0f, 1e-4f);

    // A moved and turned camera still round-trips.
    camGo->transform()->SetPosition({3, -2, -10});
    camGo->transform()->SetEulerAngles({0, 0, 25});
    for (Vector3 s : {Vector3{0, 0, 10}, Vector3{17.5f, 301, 10}, Vector3{90, 160, 3}}) {
        Vector3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
        EXPECT_NEAR(back.x, s.x, 1e-3f);
        EXPECT_NEAR(back.y, s.y, 1e-3f);
        EXPECT_NEAR(back.z, s.z, 1e-3f);
    }
    Vector3 centre = cam->ScreenToWorldPoint({90, 160, 10});
    EXPECT_NEAR(centre.x, 3, 1e-4f);
    EXPECT_NEAR(centre.y, -2, 1e-4f);
    Vector3 vp = cam->WorldToViewportPoint({3, -2, 0});
    EXPECT_NEAR(vp.x, 0.5f, 1e-4f);
    EXPECT_NEAR(vp.y, 0.5f, 1e-4f);
}

// Wider and taller windows keep a centred 9:16 game area; pointer positions map into it.
TEST_F(CameraSpace, LetterboxKeepsNineBySixteen) {
    struct Case {
        int w, h;
        Rect viewport;
    } cases[] = {
        {180, 320, {0, 0, 180, 320}},
        {500, 320, {160, 0, 180, 320}}, // wide: bars left and right
        {180, 500, {0, 90, 180, 320}},  // tall: bars top and bottom
        {1080, 1920, {0, 0, 1080, 1920}},
    };
    for (auto& c : cases) {
        window->SetHeadlessSize(c.w, c.h);
        Rect vp = window->gameViewport();
        EXPECT_EQ(vp.x, c.viewport.x) << c.w << "x" << c.h;
        EXPECT_EQ(vp.y, c.viewport.y) << c.w << "x" << c.h;
        EXPECT_EQ(vp.width, c.viewport.width) << c.w << "x" << c.h;
        EXPECT_EQ(vp.height, c.viewport.height) << c.w << "x" << c.h;
        EXPECT_EQ(Screen::width(), int(c.viewport.width));
        EXPECT_EQ(cam->pixelHeight(), int(c.viewport.height));
        // Window pixel at the game area's top-left → screen (0, height).
        Vector2 s = window->WindowToScreen(c.viewport.x, c.viewport.y);
        EXPECT_FLOAT_EQ(s.x, 0);
        EXPECT_FLOAT_EQ(s.y, c.viewport.height);
    }

    // The bars stay black; the game area shows the camera's background.
    window->SetHeadlessSize(500, 320);
    scene.Step(1.0f / 60);
    std::vector<uint8_t> px;
    ASSERT_TRUE(window->ReadPixels(Rect(0, 0, 180, 320), TextureFormat::RGBA32, px));
    auto shot = window->Capture();
    ASSERT_EQ(shot->width(), 180);
    EXPECT_NEAR(shot->GetPixel(5, 5).b, 0.2f, 0.01f);
}

TEST_F(CameraSpace, MainCameraAndViewportRect) {
    auto* other = (new GameObject("Other"))->AddComponent<Camera>();
    other->depth = -5;
    EXPECT_EQ(Camera::main(), cam); // the tag wins over depth
    camGo->tag = "Untagged";
    EXPECT_EQ(Camera::main(), other); // else the first by depth
    other->SetEnabled(false);
    camGo->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    camGo->SetActive(true);

    // A camera on the right half of the screen: its own centre and scale.
    cam->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_EQ(cam->pixelWidth(), 90);
    Vector3 w = cam->ScreenToWorldPoint({135, 160, 10});
    EXPECT_NEAR(w.x, 0, 1e-4f);
    EXPECT_NEAR(w.y, 0, 1e-4f);
}

TEST(ScreenWithoutWindow, ReportsConfiguredSize) {
    ASSERT_EQ(Window::Current(), nullptr);
    Screen::SetSize(540, 960);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    Scene scene;
    auto* cam = (new GameObject("cam"))->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 60.0f); // 60 px per unit at 540 × 960
}

// A picture wholly outside the view is not made for it: the share picture's copy stands off to the
// side of the level and must cost the main camera nothing. One reaching into the view is drawn.
TEST_F(CameraSpace, PicturesWhollyOutOfViewAreNotRasterised) {
    struct Case {
        Vector3 at;
        bool drawn;
    } cases[] = {{{0, 0, 0}, true},
                 {{40, 0, 0}, false},
                 {{-40, 3, 0}, false},
                 {{0, 30, 0}, false},
                 {{4.5f, 0, 0}, true}}; // the view is 9 units wide: this one straddles its edge
    for (const Case& c : cases) {
        auto sprite = Sprite::LoadFile(DataPath("box.svg"));
        ASSERT_NE(sprite, nullptr);
        SpriteRenderer* sr = AddSprite("Box", sprite, c.at);
        const uint64_t before = Sprite::drawTimeRasterisations();
        Frame();
        EXPECT_EQ(Sprite::drawTimeRasterisations() > before, c.drawn) << c.at.x << ", " << c.at.y;
        Scene::DestroyImmediate(sr->gameObject());
    }
}

} // namespace
