/*
 * Draws small canvases into a headless window and checks the pixels that come out. The fixture
 * builds a camera and a scaled canvas, tests hang UI objects on its root, and one call steps the
 * scene and captures the window. Simple cases probe single pixels whose colour can be worked out
 * by hand, while the full panel is compared with a stored picture. The word-wrapping test is the
 * exception: it measures text and draws no frame. Components have to be configured before the
 * frame is taken, since the capture shows what that step drew.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "UiTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Font.h"
#include "platform/ui/GUI.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"
#include "support/Golden.h"

using namespace lq;
using namespace lq::test;

namespace {

// Builds a w × h picture with a border b texels wide on all four sides. For 32 × 32 with b = 4,
// columns 0 to 3 and 28 to 31 and the same rows take the border colour, which leaves a 24 × 24
// middle for the fill.
std::shared_ptr<Sprite> Framed(int w, int h, Color fill, Color border, int b) {
    auto t = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, (x < b || y < b || x >= w - b || y >= h - b) ? border : fill);
    t->Apply();
    return Sprite::Create(t);
}

// A 180 × 320 headless window; the canvas is laid out for 1080 × 1920 (scale 1/6).
class UiRender : public ::testing::Test {
  protected:
    // A failed window assertion here is fatal, so googletest skips the test body and no test runs
    // with a null window.
    void SetUp() override {
        // Input is static state shared by the whole process, so a press left by an earlier test
        // must not reach these buttons.
        Input::Reset();
        window = Window::CreateHeadless(180, 320);
        ASSERT_TRUE(window);
        scene.GetOrAddSystem<RenderSystem>()->present = false;
        auto* camGo = new GameObject("Main Camera");
        camGo->tag = "MainCamera";
        camGo->transform()->SetPosition({0, 0, -10});
        cam = camGo->AddComponent<Camera>();
        cam->backgroundColor = Color::black();
        canvasGo = new GameObject("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        auto* scaler = canvasGo->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1080, 1920};
        // Width and height both give a ratio of 1/6 (180/1080 and 320/1920), so the blend between
        // them does not change the scale.
        scaler->matchWidthOrHeight = 0.5f;
        // The RectTransform comes with the Canvas component, so it can be fetched only after that
        // one is added.
        root = canvasGo->GetComponent<RectTransform>();
    }
    // Makes a child of `parent` with default anchors and pivot. Position and size are in canvas
    // units, six to a pixel, and `sizeDelta` is the real size only while the anchors coincide.
    // Passing false to SetParent keeps the local placement instead of preserving the world
    // position.
    RectTransform* Ui(const std::string& name, RectTransform* parent, Vector2 pos, Vector2 size) {
        auto* go = new GameObject(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    // Steps before capturing, because layout and drawing happen in the step. Each call also moves
    // the scene on by 1/60 s.
    std::shared_ptr<Texture> Frame() {
        scene.Step(1.0f / 60);
        return window->Capture();
    }
    // Needs the `test::` prefix: this member hides the free function of the same name, which takes
    // the folder as an extra argument.
    void ExpectGolden(const std::shared_ptr<Texture>& shot, const std::string& name) {
        test::ExpectGolden(shot, "platform/ui", name);
    }

    Scene scene;
    std::unique_ptr<Window> window;
    Camera* cam = nullptr;
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
};

// Nested groups multiply: 0.5 × 0.5 leaves white at 0.25 over the black background. If only one of
// the groups counted, the pixel would read 0.5.
TEST_F(UiRender, GroupAlphaReachesThePixels) {
    auto* outer = canvasGo->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    RectTransform* panel = Ui("panel", root, {}, {1080, 1920});
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->gameObject()->AddComponent<Image>(); // plain white
    auto shot = Frame();
    // The panel fills the canvas, so the middle of the 180 × 320 window is well inside it.
    Color c = shot->GetPixel(90, 160);
    EXPECT_NEAR(c.r, 0.25f, 0.02f);
    // An inactive graphic draws nothing.
    panel->gameObject()->SetActive(false);
    EXPECT_NEAR(Frame()->GetPixel(90, 160).r, 0.0f, 0.01f);
}

TEST_F(UiRender, CameraCanvasSortsWithSprites) {
    // A red sprite in front on the "Effects" layer, a camera canvas on "Props" behind it, a blue
    // sprite on "Background" behind both.
    auto solid = [](Color c) {
        // At one pixel per unit the 4 × 4 texture is 4 × 4 world units, which the scales below
        // turn into 12 and 1.
        auto t = std::make_shared<Texture>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                t->SetPixel(x, y, c);
        t->Apply();
        return Sprite::Create(t, {0.5f, 0.5f}, 1);
    };
    auto* back = (new GameObject("back"))->AddComponent<SpriteRenderer>();
    back->sprite = solid(Color(0, 0, 1));
    back->sortingLayerName = "Background";
    back->transform()->SetLocalScale({3, 3, 1}); // 12 × 12 units
    auto* front = (new GameObject("front"))->AddComponent<SpriteRenderer>();
    front->sprite = solid(Color(1, 0, 0));
    front->sortingLayerName = "Effects";
    front->transform()->SetLocalScale({0.25f, 0.25f, 1}); // 1 unit = 20 px
    // The canvas must be drawn by the camera to take part in layer sorting with the sprites. The
    // objects share z = 0, so the layer names decide the order.
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->sortingLayerName = "Props";
    RectTransform* green = Ui("green", root, {0, 0}, {540, 540}); // 90 px, 4.5 units
    green->gameObject()->AddComponent<Image>()->color = Color(0, 1, 0);
    auto shot = Frame();
    // Distances from the centre pick the layer: the red sprite reaches 10 px, the green image 45
    // px and the blue sprite 120 px. So 0 px hits red, 25 px green and 60 px blue.
    Color centre = shot->GetPixel(90, 160), ring = shot->GetPixel(90 + 25, 160),
          outside = shot->GetPixel(90 + 60, 160);
    EXPECT_GT(centre.r, 0.9f) << "sprite in front of the canvas";
    EXPECT_GT(ring.g, 0.9f) << "canvas in front of the background sprite";
    EXPECT_GT(outside.b, 0.9f);
}

// A word wider than the line (a saved picture's path, a long address) is cut to fit instead of
// running past the edge; words that fit still break only at spaces.
TEST_F(UiRender, AWordWiderThanTheLineIsCutToFit) {
    ASSERT_TRUE(Font::Available());
    Font::Layout wrap;
    wrap.wrapWidth = 200;
    // Height of one line, the unit for the line counts below. It is measured with the same size
    // and wrap settings, so the heights can be compared.
    const float line = Font::Measure("Saved to", 16, false, wrap).y;
    struct Case {
        std::string text;
        // A lower bound, because the exact count depends on the font's letter widths.
        int lines; // at least
    } cases[] = {
        {"Saved to /home/player/.local/share/larkenquest/pictures/larkenquest-20261225-193257.png", 3},
        {std::string(60, 'W'), 3},                         // nowhere to break but between letters
        {"Saved to " + std::string(30, 'x') + " here", 2}, // the words around the long one keep
    };
    for (const Case& c : cases) {
        Vector2 size = Font::Measure(c.text, 16, false, wrap);
        // Cutting the word must also bring the reported width within the wrap width; extra height
        // alone would not prove that.
        EXPECT_LE(size.x, 200) << c.text;
        EXPECT_GE(size.y, line * c.lines) << c.text;
    }
    // Short words that fit together must stay on one line, so the cutting rule may not add breaks
    // here.
    EXPECT_EQ(Font::Measure("Saved to here", 16, false, wrap).y, line);
}

// A small screen: a framed panel, a title, a wrapped paragraph, two buttons (one disabled), a faded
// badge, a masked list and an immediate-mode label.
TEST_F(UiRender, GoldenPanelWithTextImagesAndButtons) {
    // The label draws in window pixels, not canvas units: 2 + 176 leaves 2 px free at the right of
    // the 180 px window. Its text is fixed, so the picture does not depend on the real frame time.
    struct Label : Component {
        void OnGUI() override {
            GUIStyle s;
            s.fontSize = 10;
            s.color = Color(1, 1, 0.4f);
            GUI::Label(Rect(2, 2, 176, 12), "16.7 ms (60 fps)", s);
        }
    };
    (new GameObject("fps"))->AddComponent<Label>();
    RectTransform* panel = Ui("panel", root, {0, 60}, {900, 1400});
    auto* bg = panel->gameObject()->AddComponent<Image>();
    bg->sprite = Framed(32, 32, Color(0.95f, 0.9f, 0.8f), Color(0.35f, 0.25f, 0.2f), 4);
    bg->type = Image::Type::Sliced;
    // Matches the 4 texel border given to Framed, so the frame stays in the outer slices and only
    // the plain middle is stretched both ways.
    bg->sliceBorder = 4;
    bg->pixelsPerUnitMultiplier = 6;

    RectTransform* title = Ui("title", panel, {0, 560}, {800, 140});
    auto* t = title->gameObject()->AddComponent<Text>();
    t->text = "LEVEL 12";
    t->fontSize = 110;
    t->bold = true;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(0.3f, 0.15f, 0.1f);

    RectTransform* para = Ui("para", panel, {0, 250}, {760, 360});
    auto* p = para->gameObject()->AddComponent<Text>();
    p->text = "Drag the hand around the traps and bring the prize home.";
    p->fontSize = 64;
    p->alignment = TextAnchor::UpperLeft;
    p->color = Color(0.1f, 0.1f, 0.15f);

    // `name` serves as both the object's name and the caption. The label is a child with the
    // button's full size, so centring the text centres it on the button.
    auto button = [&](const char* name, Vector2 pos, Color c, bool interactable) {
        RectTransform* r = Ui(name, panel, pos, {340, 180});
        auto* img = r->gameObject()->AddComponent<Image>();
        img->sprite = Framed(16, 16, c, Color(1, 1, 1), 2);
        auto* b = r->gameObject()->AddComponent<Button>();
        b->interactable = interactable;
        RectTransform* l = Ui("label", r, {}, {340, 180});
        auto* lt = l->gameObject()->AddComponent<Text>();
        lt->text = name;
        lt->fontSize = 70;
        lt->alignment = TextAnchor::MiddleCenter;
    };
    button("Next", {-190, -420}, Color(0.2f, 0.7f, 0.3f), true);
    // The buttons are 340 wide at ±190, so their inner edges lie at ±20 and leave a gap of 40
    // units. Skip is not interactable, which puts the disabled look into the picture.
    button("Skip", {190, -420}, Color(0.2f, 0.4f, 0.8f), false);

    // Spans x from 250 to 410 and so overlaps the title's box, which ends at 400; the half-faded
    // red blends with what lies beneath.
    RectTransform* badge = Ui("badge", panel, {330, 560}, {160, 160});
    badge->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    badge->gameObject()->AddComponent<Image>()->color = Color(1, 0.2f, 0.2f);

    // A masked strip of rows: only the part inside the viewport shows.
    RectTransform* view = Ui("view", panel, {0, -100}, {760, 300});
    view->gameObject()->AddComponent<RectMask2D>();
    for (int i = 0; i < 5; ++i) {
        // Rows are 120 high and 140 apart, in a view that reaches from -150 to 150. Row 0 covers
        // 140 to 260 and shows a sliver of 10 units, rows 1 and 2 fit whole, and rows 3 and 4
        // start below the edge and must not appear.
        RectTransform* row = Ui("row", view, {0, 200.0f - i * 140}, {720, 120});
        row->gameObject()->AddComponent<Image>()->color =
            i % 2 ? Color(0.8f, 0.6f, 0.2f) : Color(0.6f, 0.3f, 0.6f);
    }
    ExpectGolden(Frame(), "panel");
}

} // namespace
