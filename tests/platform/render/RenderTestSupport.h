/*
 * Gives the rendering tests a common stage: a headless window, a scene with one camera, plain
 * generated textures and a collector for logged errors. A test adds sprites, asks for a frame,
 * which steps the scene and captures the window, and then samples the picture or compares it with
 * a stored one. SetUp has to finish before the raw pointers can be used, and nothing here deletes
 * the objects made with new.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "support/Golden.h"

namespace lq::test {

inline std::string DataPath(const std::string& name) {
    return std::string(LQ_TEST_DIR) + "/platform/render/data/" + name;
}

/// Solid or two-colour test pictures, so the images do not depend on the game's art.
inline std::shared_ptr<Texture> Checker(int w, int h, int cell, Color a, Color b) {
    // Column and row of the cell are added, and an odd sum gets b. With cell 4, pixel (5, 2) lies
    // in cell (1, 0) and gets b, while (5, 6) lies in (1, 1) and gets a. The cell size must not be
    // 0.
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
        // With a view of 9 x 16 units this makes 20 pixels per unit.
        window = Window::CreateHeadless(180, 320);
        ASSERT_TRUE(window);
        system = scene.GetOrAddSystem<RenderSystem>();
        system->present = false;
        camGo = new GameObject("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 0, -10});
        cam = camGo->AddComponent<Camera>();
        cam->backgroundColor = Color(0.1f, 0.12f, 0.2f, 1);
        // Keeps error lines alone, from here on. The lambda holds this, so TearDown has to remove
        // the sink before the fixture is gone.
        sinkId = Log::AddSink([this](Log::Level l, std::string_view line) {
            if (l == Log::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { Log::RemoveSink(sinkId); }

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

    /// Compares with tests/platform/render/golden/<name>.png; LQ_UPDATE_GOLDEN=1 rewrites it instead.
    void ExpectGolden(const std::shared_ptr<Texture>& shot, const std::string& name) {
        test::ExpectGolden(shot, "platform/render", name);
    }

    // Members are destroyed in reverse order, so the window goes before the scene. Tests create
    // objects with new, so the scene has to exist first.
    Scene scene;
    std::unique_ptr<Window> window;
    RenderSystem* system = nullptr;
    GameObject* camGo = nullptr;
    Camera* cam = nullptr;
    std::vector<std::string> errors;
    int sinkId = 0;
};

} // namespace lq::test
