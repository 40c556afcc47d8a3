/*
 * Asks whether to quit by drawing its own overlay and reading the pointer itself, without the UI's
 * buttons. Awake loads the pictures and adds an input gate to the scene. In each frame the gate
 * looks for a showing question, answers a press on one of the two buttons and then drops the
 * input. Drawing and hit tests both take their rectangles from the same static functions, so a
 * change of layout there moves picture and touch area together.
 */
#include "screens/QuitConfirm.h"

#include <climits>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace lq {

LQ_REFLECT(QuitConfirm) {
    Reflect<QuitConfirm>("QuitConfirm");
}

namespace {
constexpr const char* kPanelSprite = "sprites/ui/panel_small.svg";
// A light rounded button, tinted to each button's colour.
constexpr const char* kButtonSprite = "sprites/ui/button_pill.svg";
const Color kInk{0.17f, 0.17f, 0.23f, 1};

Vector2 ScreenSize() {
    return {float(Screen::width()), float(Screen::height())};
}

// The size follows the screen width at a fixed 420 to 300 shape, rounded to whole pixels. A 1000
// by 2000 screen gives a panel 780 wide and 557 high at (110, 722).
Rect PanelRect(Vector2 s) {
    const float w = std::round(s.x * 0.78f), h = std::round(w * 300.0f / 420.0f);
    return {std::round((s.x - w) / 2), std::round((s.y - h) / 2), w, h};
}

QuitConfirm* Find() {
    Scene* scene = Scene::Current();
    return scene ? scene->FindObjectOfType<QuitConfirm>(true) : nullptr;
}

} // namespace

/// Runs before the UI's event system: while the question shows, presses answer it or are dropped.
class QuitConfirm::InputGate : public SceneSystem {
  public:
    int Order() const override { return -99999; }
    void BeginFrame() override {
        QuitConfirm* q = Showing();
        if (!q) return;
        const Vector2 pointer = Input::mousePosition().xy();
        // Holding and releasing count as well as pressing, so a drag does not reach the UI while
        // the question shows. The answer itself is given on the press.
        const bool any =
            Input::GetMouseButtonDown(0) || Input::GetMouseButton(0) || Input::GetMouseButtonUp(0);
        if (Input::GetMouseButtonDown(0)) {
            if (QuitButtonRect(ScreenSize()).Contains(pointer))
                q->Quit();
            else if (StayButtonRect(ScreenSize()).Contains(pointer))
                q->Hide();
        }
        // This still runs after Hide or Quit above, so the press that closes the question is
        // dropped too.
        if (any || Input::mouseScrollDelta() != Vector2{}) Input::DropPress();
    }
};

QuitConfirm::QuitConfirm() = default;
QuitConfirm::~QuitConfirm() = default;

QuitConfirm* QuitConfirm::Ensure() {
    if (QuitConfirm* q = Find()) return q;
    if (!Scene::Current()) return nullptr;
    auto* go = new GameObject("QuitConfirm");
    return go->AddComponent<QuitConfirm>();
}

QuitConfirm* QuitConfirm::Showing() {
    QuitConfirm* q = Find();
    // The same test as drawVisible: a question on an inactive object is not drawn and must not
    // take input either.
    return q && q->shown_ && q->isActiveAndEnabled() ? q : nullptr;
}

void QuitConfirm::Awake() {
    // The gate holds no pointer to this object but looks it up every frame, so it does not depend
    // on this object's lifetime.
    if (Scene* scene = gameObject()->scene()) scene->GetOrAddSystem<InputGate>();
    std::string err;
    // A missing picture only logs a warning; Draw and DrawButton then fall back to plain
    // rectangles.
    panel_ = Resources::Load<Sprite>(kPanelSprite, &err);
    if (!panel_) Log::Warning(std::string("QuitConfirm: panel picture \"") + kPanelSprite + "\": " + err);
    button_ = Resources::Load<Sprite>(kButtonSprite, &err);
    if (!button_) Log::Warning(std::string("QuitConfirm: button picture \"") + kButtonSprite + "\": " + err);
}

void QuitConfirm::Show() {
    shown_ = true;
}

void QuitConfirm::Hide() {
    shown_ = false;
}

void QuitConfirm::Quit() {
    shown_ = false;
    Log::Info("Quit chosen on the level list");
    if (Window* w = Window::Current()) w->RequestQuit();
}

// For the 780 by 557 panel at (110, 722) this gives a button of 281 by 134 at (188, 833).
Rect QuitConfirm::QuitButtonRect(Vector2 s) {
    Rect p = PanelRect(s);
    const float w = std::round(p.width * 0.36f), h = std::round(p.height * 0.24f);
    return {p.x + std::round(p.width * 0.1f), p.y + std::round(p.height * 0.2f), w, h};
}

Rect QuitConfirm::StayButtonRect(Vector2 s) {
    Rect p = PanelRect(s), q = QuitButtonRect(s);
    // Mirrors the quit button with the same margin from the right edge. In the same example x is
    // 890 - 78 - 281 = 531, which leaves a gap of 62 pixels between the two.
    return {p.xMax() - std::round(p.width * 0.1f) - q.width, q.y, q.width, q.height};
}

int QuitConfirm::drawSortingLayer() const {
    return INT_MAX - 1; // above the game and its UI, below an ad
}

void QuitConfirm::DrawButton(DrawContext& ctx, Rect r, Color fill, const std::string& label) {
    if (button_) {
        const Vector3 q[4] = {{r.x, r.y, 0}, {r.xMax(), r.y, 0}, {r.xMax(), r.yMax(), 0}, {r.x, r.yMax(), 0}};
        ctx.DrawSpriteQuad(*button_, q, fill, DrawSpace::Screen);
        overlayText.Draw(ctx, label, std::max(10, int(r.height * 0.42f)), true, r.center(), Color::white());
        return;
    }
    // Without the picture, an ink rectangle with a smaller fill on top leaves a border of at least
    // 2 pixels; a height of 134 gives 8.
    const float edge = std::max(2.0f, std::round(r.height * 0.06f));
    ctx.FillRect(r, kInk, DrawSpace::Screen);
    ctx.FillRect({r.x + edge, r.y + edge, r.width - 2 * edge, r.height - 2 * edge}, fill, DrawSpace::Screen);
    // The origin is at the bottom left, so this darker strip runs along the button's lower edge.
    ctx.FillRect({r.x + edge, r.y + edge, r.width - 2 * edge, std::round(r.height * 0.18f)},
                 Color{0, 0, 0, 0.15f}, DrawSpace::Screen);
    overlayText.Draw(ctx, label, std::max(10, int(r.height * 0.42f)), true, r.center(), Color::white());
}

void QuitConfirm::Draw(DrawContext& ctx) {
    const Vector2 screen{float(ctx.pixelWidth()), float(ctx.pixelHeight())};
    // Painted from back to front: the dimming comes first, or it would darken the panel as well.
    ctx.FillRect({0, 0, screen.x, screen.y}, Color{0.05f, 0.05f, 0.1f, 0.6f}, DrawSpace::Screen);
    const Rect p = PanelRect(screen);
    if (panel_) {
        const Vector3 q[4] = {{p.x, p.y, 0}, {p.xMax(), p.y, 0}, {p.xMax(), p.yMax(), 0}, {p.x, p.yMax(), 0}};
        ctx.DrawSpriteQuad(*panel_, q, Color::white(), DrawSpace::Screen);
    } else {
        ctx.FillRect(p, Color{1, 0.96f, 0.9f, 1}, DrawSpace::Screen);
    }
    // The question sits at 66% of the panel's height, clear of the buttons, which span roughly 20%
    // to 44%.
    overlayText.Draw(ctx, "Quit the game?", std::max(12, int(p.width * 0.085f)), true,
                     {p.center().x, p.y + p.height * 0.66f}, kInk);
    DrawButton(ctx, QuitButtonRect(screen), Color{0.88f, 0.34f, 0.29f, 1}, "Quit");
    DrawButton(ctx, StayButtonRect(screen), Color{0.31f, 0.62f, 0.91f, 1}, "Stay");
}

} // namespace lq
