/*
 * Exercises group fading, immediate-mode labels and screens built from JSON templates as they
 * behave in a running scene. Time is advanced by hand, so tween values can be predicted and label
 * lists compared between steps. The template test goes from text to live objects to a tap, and
 * reads the result from a small reflected component that the template names.
 */
#include "UiTestSupport.h"
#include "platform/reflect/Reflect.h"
#include "platform/reflect/Templates.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GUI.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

using namespace lq;
using namespace lq::test;

namespace {

// Counts the clicks a template wires to it.
class ClickCounter : public Component {
  public:
    int clicks = 0;
    int lastArg = 0;
    void OnClickHome() { ++clicks; }
    void OnLevel(int n) { lastArg = n; }
};
// The strings registered here are the names a template uses for the component type and for the
// methods in its onClick entries. They have to match the JSON, as the lookup goes by text.
LQ_REFLECT(ClickCounter) {
    Reflect<ClickCounter>("ClickCounter")
        .method("OnClickHome", &ClickCounter::OnClickHome)
        .method("OnLevel", &ClickCounter::OnLevel);
}

class UiBehaviour : public UiFixture {};

TEST_F(UiBehaviour, GroupAlphaMultipliesDownTheTreeAndFadesTween) {
    auto* outer = canvasGo->AddComponent<CanvasGroup>();
    RectTransform* panel = Ui("panel", root, {0, 0}, {1, 1}, {}, {});
    auto* inner = panel->gameObject()->AddComponent<CanvasGroup>();
    RectTransform* pic = Ui("pic", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto* img = pic->gameObject()->AddComponent<Image>();
    outer->alpha = 0.5f;
    inner->alpha = 0.4f;
    // The two groups multiply: 0.5 × 0.4 = 0.2. Once the inner one ignores its parents, only its
    // own 0.4 remains.
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(pic->gameObject()), 0.2f);
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(pic->gameObject()), 0.4f);
    inner->ignoreParentGroups = false;

    outer->alpha = 0;
    UiTweens::Fade(outer, 1, 0.5f).SetEase(Ease::Linear);
    img->DOFade(0.0f, 1.0f).SetEase(Ease::Linear);
    scene.Advance(0.25f);
    // A quarter of a second is half of the group's fade from 0 to 1 and a quarter of the image's
    // fade from 1 to 0. The wide tolerance leaves room for whole frame steps.
    EXPECT_NEAR(outer->alpha, 0.5f, 0.05f);
    EXPECT_NEAR(img->color.a, 0.75f, 0.05f);
    scene.Advance(0.3f);
    EXPECT_FLOAT_EQ(outer->alpha, 1);
    Tweens::Kill(img);
    // About 0.55 of the image's one second has passed here. Another half second would bring it to
    // zero if the tween were still alive.
    float held = img->color.a;
    scene.Advance(0.5f);
    EXPECT_FLOAT_EQ(img->color.a, held) << "killed with its target";
}

TEST_F(UiBehaviour, ImmediateLabelsAreRecordedEachFrame) {
    struct Overlay : Component {
        void OnGUI() override {
            GUIStyle st;
            st.fontSize = 38;
            // The label is fully transparent but still has to be recorded: the list holds what was
            // requested, whether or not it can be seen.
            st.color = Color(0, 0, 0, 0);
            GUI::Label(Rect(0, 0, 1080, 38), "16.7 ms (60 fps)", st);
        }
    };
    scene.GetOrAddSystem<RenderSystem>();
    (new GameObject("fps"))->AddComponent<Overlay>();
    scene.Step(1.0f / 60);
    ASSERT_EQ(GUI::Drawn().size(), 1u);
    EXPECT_EQ(GUI::Drawn()[0].text, "16.7 ms (60 fps)");
    EXPECT_FLOAT_EQ(GUI::Drawn()[0].position.height, 38);
    scene.Step(1.0f / 60);
    EXPECT_EQ(GUI::Drawn().size(), 1u) << "one frame's labels, not an ever-growing list";
}

TEST_F(UiBehaviour, TemplatesConfigureTheUiAndWireClicks) {
    // The button is on a child while the counter is on the root object, so the target "." has to
    // resolve to the template's root. One click runs both entries, the second passing 7 as its
    // argument.
    Json j = Json::parse(R"({
      "name": "Screen",
      "components": [
        {"type": "Canvas", "sortingOrder": 3},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
         "matchWidthOrHeight": 0.5},
        {"type": "ClickCounter"}
      ],
      "children": [
        {"name": "Home", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 120]},
          {"type": "Image", "color": "#ff8800", "imageType": "Sliced", "sliceBorder": 12},
          {"type": "Button", "onClick": [{"target": ".", "method": "OnClickHome"},
                                         {"target": ".", "method": "OnLevel", "arg": 7}]}
        ]},
        {"name": "Grid", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1]},
          {"type": "GridLayoutGroup", "padding": [10, 10, 20, 20], "childAlignment": "UpperCenter",
           "constraint": "FixedColumnCount", "constraintCount": 4, "cellSize": [200, 200]},
          {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}
        ]},
        {"name": "Title", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 600], "sizeDelta": [600, 100]},
          {"type": "Text", "text": "LEVEL 1", "fontSize": 60, "bold": true, "alignment": "MiddleCenter"}
        ]}
      ]
    })");
    std::vector<std::string> errors;
    GameObject* screen = Templates::Build(j, "ui/test.json", nullptr, &errors);
    // The check must stop the test here on failure, since the pointer is used right after.
    ASSERT_TRUE(screen) << (errors.empty() ? "" : errors[0]);
    auto* counter = screen->GetComponent<ClickCounter>();
    auto* grid = screen->transform()->Find("Grid")->gameObject()->GetComponent<GridLayoutGroup>();
    EXPECT_EQ(grid->padding.top, 20);
    EXPECT_EQ(grid->childAlignment, TextAnchor::UpperCenter);
    // Home gives no anchored position, so it lies at the canvas centre, where this tap lands.
    Tap(At({0, 0}));
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_EQ(counter->lastArg, 7);

    // A broken value is a clear fault naming the file, and nothing is built.
    j["children"][0]["components"][1]["sliceBorder"] = "wide";
    // Old messages are dropped so that errors[0] can only come from the second build. The JSON is
    // the one that just built, with the image's border as its single change.
    errors.clear();
    EXPECT_FALSE(Templates::Build(j, "ui/broken.json", nullptr, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("ui/broken.json"), std::string::npos) << errors[0];
}

} // namespace
