#include "RenderTestSupport.h"

#include "platform/render/RenderTexture.h"
#include "platform/ui/GUI.h"

using namespace lq;
using namespace lq::test;

namespace {

// Moves one step to the right every frame and writes the frame number in a label.
struct Walker : Component {
    void Update() override { transform()->SetPosition(transform()->position() + Vector3{0.25f, 0, 0}); }
    void OnGUI() override {
        GUIStyle s;
        s.fontSize = 12;
        GUI::Label(Rect(4, 4, 120, 14), "frame " + std::to_string(Time::frameCount()), s);
    }
};

struct Picture {
    std::shared_ptr<Texture> screen;
    Color targetAtWalker; // the off-screen camera's picture where the walker stands
    uint64_t skipped = 0;
};

// A walking sprite seen by the screen camera and by a camera drawing into a render texture that a
// second sprite shows on screen, plus an immediate-mode label; ten frames, then the pictures.
Picture TenFrames(bool onDemand) {
    Scene scene;
    auto window = Window::CreateHeadless(180, 320);
    scene.GetOrAddSystem<RenderSystem>()->present = false;
    auto* cam = (new GameObject("Main Camera"))->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 0, -10});
    cam->backgroundColor = Color(0.1f, 0.12f, 0.2f, 1);

    auto rt = std::make_shared<RenderTexture>(90, 160);
    auto* offGo = new GameObject("off-screen");
    offGo->transform()->SetPosition({0, 0, -10});
    auto* off = offGo->AddComponent<Camera>();
    off->cullingMask =
        LayerMask::Of({0}); // the walker's layer, not the monitor showing this camera's picture
    off->targetTexture = rt;
    off->backgroundColor = Color(0, 0, 1, 1);

    auto red = Sprite::Create(Checker(8, 8, 4, Color(1, 0, 0), Color(1, 0.5f, 0)), {0.5f, 0.5f}, 8);
    auto* walker = new GameObject("walker");
    walker->transform()->SetPosition({-3, 2, 0});
    walker->AddComponent<SpriteRenderer>()->sprite = red;
    walker->AddComponent<Walker>();

    auto* shown = new GameObject("monitor");
    shown->layer = 5;
    shown->transform()->SetPosition({0, -4, 0});
    shown->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(rt, {0.5f, 0.5f}, 30);

    uint64_t before = RenderSystem::skippedFrames();
    for (int i = 0; i < 10; ++i)
        scene.Step(1.0f / 60, !onDemand);
    Picture p;
    p.skipped = RenderSystem::skippedFrames() - before;

    RenderTexture::active = rt.get();
    Vector3 at = off->WorldToScreenPoint(walker->transform()->position());
    Texture px(1, 1);
    EXPECT_TRUE(px.ReadPixels(Rect(std::floor(at.x), std::floor(at.y), 1, 1), 0, 0));
    p.targetAtWalker = px.GetPixel(0, 0);
    RenderTexture::active = nullptr;

    p.screen = window->Capture();
    return p;
}

TEST(DrawOnDemand, AHeadlessFrameIsDrawnOnlyWhenReadAndLooksTheSame) {
    Picture everyFrame = TenFrames(false);
    Picture onDemand = TenFrames(true);
    EXPECT_EQ(everyFrame.skipped, 0u);
    EXPECT_EQ(onDemand.skipped, 10u) << "no frame was drawn while nobody looked";
    ASSERT_TRUE(everyFrame.screen && onDemand.screen);

    // The render texture read shows this frame's walker, not an old picture.
    EXPECT_GT(onDemand.targetAtWalker.r, 0.9f);
    EXPECT_LT(onDemand.targetAtWalker.b, 0.1f);
    EXPECT_EQ(onDemand.targetAtWalker, everyFrame.targetAtWalker);

    // The same picture, pixel for pixel: sprite, the monitor of the off-screen camera, the label.
    int differing = 0;
    for (int y = 0; y < everyFrame.screen->height(); ++y)
        for (int x = 0; x < everyFrame.screen->width(); ++x)
            if (!(everyFrame.screen->GetPixel(x, y) == onDemand.screen->GetPixel(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    test::ExpectGolden(onDemand.screen, "platform/render", "draw_on_demand");
}

// Reading twice draws once; a frame stepped after reading is put off again.
TEST_F(RenderFixture, APictureReadTwiceDrawsOnce) {
    auto* sr = AddSprite(
        "box", Sprite::Create(Checker(4, 4, 4, Color(1, 1, 1), Color(1, 1, 1)), {0.5f, 0.5f}, 1), {0, 0, 0});
    scene.Step(1.0f / 60, false);
    EXPECT_EQ(system->lastDrawCalls, 0);
    auto first = window->Capture();
    int calls = system->lastDrawCalls;
    EXPECT_GT(calls, 0);
    sr->color = Color(1, 0, 0);
    auto second = window->Capture(); // the frame has not moved on: no new drawing
    EXPECT_EQ(second->GetPixel(90, 160), first->GetPixel(90, 160));
    scene.Step(1.0f / 60, false);
    Color now = window->Capture()->GetPixel(90, 160);
    EXPECT_GT(now.r, 0.9f);
    EXPECT_LT(now.g, 0.1f);
}

} // namespace
