#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace lq::test {

inline void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

/// A headless scene with a 1080 × 1920 screen (no window) and one overlay canvas at scale 1.
class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Screen::SetSize(1080, 1920);
        canvasGo = new GameObject("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        root = canvasGo->GetComponent<RectTransform>();
    }
    void TearDown() override { Input::Reset(); }

    /// A UI object under `parent` with its anchors, position and size.
    RectTransform* Ui(const std::string& name, RectTransform* parent, Vector2 aMin, Vector2 aMax, Vector2 pos,
                      Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
        auto* go = new GameObject(name);
        go->transform()->SetParent(parent ? parent->transform() : nullptr, false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return rt;
    }
    /// A centred button of `size` at `pos` (canvas units from the canvas centre) counting its clicks.
    Button* MakeButton(const std::string& name, RectTransform* parent, Vector2 pos, Vector2 size,
                       int* clicks) {
        RectTransform* rt = Ui(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    /// Screen point of a canvas-centre-relative position on the scale-1 overlay canvas.
    static Vector2 At(Vector2 p) { return {540 + p.x, 960 + p.y}; }

    void Tap(Vector2 screen) {
        ScriptedInput::Press(screen);
        Frame();
        ScriptedInput::Release();
        Frame();
    }
    /// One program frame (Engine::Tick): input fed since the last one is seen by this frame only.
    void Frame() { engine.Tick(1.0f / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }

    Scene scene;
    Engine engine{&scene};
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
};

} // namespace lq::test
