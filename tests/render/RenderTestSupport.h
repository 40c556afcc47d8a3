/*
 * Gives the render tests a headless scene and a way to compare its picture with a stored one.
 * Set-up makes the window, the render system and the camera; a test then adds objects, calls
 * `Frame` to step and capture, and passes the result to `ExpectGolden`. Error lines from the log
 * are gathered in the fixture while a test runs. The helper textures are computed in code, so
 * their pixels are the same on every run.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace lq::test {

inline std::string DataPath(const std::string& name) {
    return std::string(LQ_TEST_DIR) + "/render/data/" + name;
}

/// Solid or two-colour test pictures, so the images do not depend on the game's art.
inline std::shared_ptr<Texture> Checker(int w, int h, int cell, Color a, Color b) {
    // Integer division finds the cell, and an odd sum of cell indices takes `b`. With cell 4,
    // pixel (5, 0) is in cell (1, 0) and gets `b`, while (5, 5) in cell (1, 1) gets `a`. `cell`
    // must not be zero, and equal colours give a solid picture.
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
    t->Apply();
    return t;
}

/// A headless scene at a small size with a 9 × 16 camera; nothing is presented.
class RenderFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is static, so each test starts it afresh instead of from where the last one
        // stopped.
        Time::Reset();
        window = Window::CreateHeadless(180, 320);
        ASSERT_TRUE(window);
        system = scene.GetOrAddSystem<RenderSystem>();
        system->present = false;
        camGo = new GameObject("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 0, -10});
        cam = camGo->AddComponent<Camera>();
        cam->backgroundColor = Color(0.1f, 0.12f, 0.2f, 1);
        // The sink captures `this`, so it has to be removed in TearDown before the fixture is
        // destroyed. Each line is copied into a string, as the view need not outlive the call.
        sinkId = Log::AddSink([this](Log::Level l, std::string_view line) {
            if (l == Log::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { Log::RemoveSink(sinkId); }

    // Returns the renderer so the caller can set layer, colour or flips before the first frame.
    // The sprite is shared, not copied, so one may be passed to several renderers.
    SpriteRenderer* AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite, Vector3 pos) {
        auto* go = new GameObject(name);
        go->transform()->SetPosition(pos);
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = std::move(sprite);
        return sr;
    }
    /// Draws one frame and returns the screen.
    std::shared_ptr<Texture> Frame() {
        scene.Step(1.0f / 60.0f);
        return window->Capture();
    }

    /// Compares with tests/render/golden/<name>.png; LQ_UPDATE_GOLDEN=1 rewrites it instead.
    void ExpectGolden(const std::shared_ptr<Texture>& shot, const std::string& name) {
        ASSERT_TRUE(shot);
        std::string path = std::string(LQ_TEST_DIR) + "/render/golden/" + name + ".png";
        const char* update = std::getenv("LQ_UPDATE_GOLDEN");
        // Only the exact value "1" switches to writing. Nothing is compared in that mode, so a
        // passing run then says nothing about the picture.
        if (update && std::string(update) == "1") {
            auto png = shot->EncodeToPNG();
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_TRUE(f) << path;
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
            return;
        }
        std::string err;
        auto golden = Texture::LoadFile(path, &err);
        ASSERT_TRUE(golden) << err << " (run with LQ_UPDATE_GOLDEN=1 to make it)";
        // Sizes are checked first, because the loop reads both pictures with the same coordinates.
        ASSERT_EQ(golden->width(), shot->width());
        ASSERT_EQ(golden->height(), shot->height());
        int bad = 0;
        for (int y = 0; y < shot->height(); ++y)
            for (int x = 0; x < shot->width(); ++x) {
                Color a = shot->GetPixel(x, y), b = golden->GetPixel(x, y);
                // The worst of the three colour channels decides, and alpha is not compared. A
                // channel 8 levels of 255 off is tolerated, one 12 levels off makes the pixel bad.
                float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
                if (d > 10.0f / 255.0f) ++bad;
            }
        // A few edge pixels may round differently; anything visible is far more.
        int allowed = shot->width() * shot->height() / 500;
        // For 180 × 320 the allowance is 57600 / 500, cut to 115, so the 116th bad pixel fails the
        // test.
        if (bad > allowed) {
            // The actual picture goes to the build directory, leaving the stored one untouched.
            // The failure is reported even if this file cannot be opened.
            std::string out = std::string(LQ_BINARY_DIR) + "/" + name + "-actual.png";
            auto png = shot->EncodeToPNG();
            if (FILE* f = std::fopen(out.c_str(), "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
            ADD_FAILURE() << name << ": " << bad << " pixels differ (allowed " << allowed
                          << "); actual image in " << out;
        }
    }

    Scene scene;
    std::unique_ptr<Window> window;
    RenderSystem* system = nullptr;
    GameObject* camGo = nullptr;
    Camera* cam = nullptr;
    std::vector<std::string> errors;
    int sinkId = 0;
};

} // namespace lq::test
