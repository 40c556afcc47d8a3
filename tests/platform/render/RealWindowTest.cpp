// The windowed path: a real SDL window with its own renderer (the dummy video driver under CTest, a
// display under Xvfb). LQ_DEMO_SECONDS=1 keeps it on screen for that long in real time so a
// screenshot can be taken:
//   xvfb-run -a sh -c 'LQ_DEMO_SECONDS=2 ./test_platform_render --gtest_filter=RealWindow.* &
//   sleep 1.5; import -window root shot.png'
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/PolylineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"

using namespace lq;

namespace {

// Drives the whole path from window to presented frames and judges it by counters, not by pixels,
// so it passes on any video driver that opens. Each pass of the loop pumps events, turns one
// sprite and steps the scene, which makes the render system draw.
TEST(RealWindow, OpensDrawsAndPresents) {
    Scene scene;
    Window::Options o;
    o.width = 405; // a window wider than 9:16 shows black bars at the sides
    o.height = 640;
    o.title = "Larken Quest renderer check";
    std::string err;
    auto window = Window::Create(o, &err);
    // Create reports failure through a null window and the text in err. A machine without a
    // display skips the test instead of failing it.
    if (!window) GTEST_SKIP() << "no video driver here: " << err;
    EXPECT_FALSE(window->headless());
    // The picture keeps the full output height and narrows to 9:16. At 640 high it is 360 wide,
    // which leaves 45 of the 405 columns for the bars.
    EXPECT_EQ(Screen::height(), window->outputHeight());
    // Without the cast this would be an integer division, and a portrait size would always give 0.
    EXPECT_NEAR(float(Screen::width()) / Screen::height(), 0.5625f, 0.01f);

    auto* camGo = new GameObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>();
    struct Placed {
        const char* sprite;
        Vector3 pos;
        float angle;
        const char* layer;
    } art[] = {{"sprites/house/bg.svg", {0, 0, 0}, 0, "Background"},
               {"sprites/hero/win_pose.svg", {-2, -4.5f, 0}, 0, "Character"},
               {"sprites/common/diamond.svg", {2.5f, 3, 0}, 15, "Target"},
               {"sprites/traps/saw.svg", {1.5f, -1, 0}, 0, "Hazards"},
               {"sprites/common/star.svg", {-2.5f, 5, 0}, -20, "Effects"}};
    // The loop below sets this from the entry on the "Hazards" layer, and the frame loop uses it
    // without a null check. Keep exactly one such entry in the table.
    SpriteRenderer* spinning = nullptr;
    for (auto& a : art) {
        auto s = Resources::Load<Sprite>(a.sprite, &err);
        ASSERT_TRUE(s) << err;
        auto* go = new GameObject(a.sprite);
        go->transform()->SetPosition(a.pos);
        go->transform()->SetEulerAngles({0, 0, a.angle});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = s;
        sr->sortingLayerName = a.layer;
        // Building a string makes this compare the text; two char pointers would compare
        // addresses.
        if (std::string(a.layer) == "Hazards") spinning = sr;
    }
    auto* hint = (new GameObject("hint"))->AddComponent<PolylineRenderer>();
    hint->points = {{-2, -3}, {-1, 1}, {2.5f, 3}};
    hint->startWidth = hint->endWidth = 0.08f;
    hint->sortingLayerName = "Effects";

    auto* sys = scene.GetOrAddSystem<RenderSystem>();
    const char* demo = std::getenv("LQ_DEMO_SECONDS");
    // Unset or non-numeric text gives 0, so the loop below ends on its frame count alone.
    double seconds = demo ? std::atof(demo) : 0.0;
    auto start = std::chrono::steady_clock::now();
    int frames = 0;
    // Runs at least ten frames and then until the requested time is over, unless the window is
    // asked to close. With seconds at 0 the time test is false at once, so exactly ten frames are
    // drawn, without sleeping.
    do {
        window->PumpEvents();
        // Four degrees clockwise a frame: ten frames turn the saw by 40 degrees.
        spinning->transform()->Rotate({0, 0, -4});
        scene.Step(1.0f / 60);
        ++frames;
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    } while (!window->quitRequested() &&
             (frames < 10 ||
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds));
    EXPECT_GE(window->frameCount(), 10u);
    // Five sprites and one polyline are in view, so the last frame has to reach at least six draw
    // calls.
    EXPECT_GT(sys->lastDrawCalls, 5);
}

} // namespace

TEST(RealWindow, TheFirstWindowIsTheLargestPortraitThatFitsTheScreen) {
    // The expected sizes work out as 92 percent of the limiting side, with the other side taken by
    // 9:16 before rounding. For 1920x1040, 1040 * 0.92 = 956.8 gives 957, and 956.8 * 9 / 16 =
    // 538.2 gives 538. For 600x1280, 600 * 0.92 = 552, and 552 * 16 / 9 = 981.3 gives 981.
    struct Case {
        int w, h, wantW, wantH;
    } const cases[] = {
        {1920, 1040, 538, 957},  // a landscape desktop less its panel: height decides
        {600, 1280, 552, 981},   // a narrow portrait screen: width decides
        {1080, 1920, 994, 1766}, // a phone-shaped screen
    };
    for (auto& c : cases) {
        auto [w, h] = Window::FitPortrait(c.w, c.h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
        EXPECT_LE(w, c.w);
        EXPECT_LE(h, c.h);
    }
}

// Auto draws with the GPU only on a machine that has one: a driver needs a DRM node (or NVIDIA's
// own device); Mesa told to stay in software has none to use.
TEST(RealWindow, AGraphicsDeviceIsADrmNodeOrNvidiasDevice) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run side by side out of each other's tree.
    const fs::path root = fs::temp_directory_path() / ("lq-dev-" + std::to_string(::getpid()));
    struct Case {
        std::vector<std::string> nodes;
        bool device;
    } const cases[] = {
        {{}, false},
        {{"dri/"}, false},
        {{"dri/by-path/"}, false}, // links to nodes, not a node
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidiactl"}, true},
    };
    // A value inherited from the caller's environment would turn the expected true cases false.
    // The variable belongs to the whole process, so it is cleared again at the end.
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    for (const auto& c : cases) {
        // Each case starts from an empty tree, otherwise a node of the case before would still
        // count. The last case's tree stays in place for the environment checks after the loop.
        fs::remove_all(root);
        fs::create_directories(root);
        std::string listed;
        for (const auto& n : c.nodes) {
            listed += n + " ";
            if (n.back() == '/')
                fs::create_directories(root / n);
            else {
                fs::create_directories((root / n).parent_path());
                // An ordinary one-byte file plays the device node, so the test needs no
                // privileges. The temporary stream closes at the end of the statement, before the
                // check looks at the tree.
                std::ofstream(root / n).put('\0');
            }
        }
        EXPECT_EQ(Window::HasGraphicsDevice(root.string()), c.device) << listed;
    }
    // The tree still holds nvidiactl from the last case, so a false here can come from the
    // variable alone.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_FALSE(Window::HasGraphicsDevice(root.string())) << "Mesa kept in software";
    // The value counts, not the mere presence of the variable: "0" leaves the device usable.
    setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
    EXPECT_TRUE(Window::HasGraphicsDevice(root.string()));
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    fs::remove_all(root);

    Window::RendererChoice choice = Window::RendererChoice::Auto;
    // "Software" and "accelerated" differ in their capitals on purpose: both spellings have to be
    // accepted.
    EXPECT_TRUE(Window::ParseRendererChoice("Software", choice));
    EXPECT_EQ(choice, Window::RendererChoice::Software);
    EXPECT_TRUE(Window::ParseRendererChoice("accelerated", choice));
    EXPECT_EQ(choice, Window::RendererChoice::Accelerated);
    // The choice already holds Accelerated, not the initial Auto, so a parser that reset it on
    // failure would be noticed.
    EXPECT_FALSE(Window::ParseRendererChoice("opengl", choice));
    EXPECT_EQ(choice, Window::RendererChoice::Accelerated) << "a rejected name changes nothing";
}

TEST(RealWindow, TheSoftwareRendererDrawsIntoTheWindowsOwnSurface) {
    Window::Options o;
    o.renderer = Window::RendererChoice::Software;
    std::string err;
    auto window = Window::Create(o, &err);
    if (!window) GTEST_SKIP() << "no video driver here: " << err;
    ASSERT_NE(window->softwareTarget(), nullptr) << "the game's own blitter draws the window";
    window->BeginFrame(false);
    // One BeginFrame and Present pair has to count as one frame, even with nothing drawn between
    // them.
    window->Present();
    EXPECT_EQ(window->frameCount(), 1u);
}
