/*
 * Drives scripted presses, moves and releases through whole frames and counts which button
 * callbacks run, so these tests pin down who receives a pointer and when it becomes a click. Most
 * objects hang from the fixture's canvas, and extra canvases are built where sorting order or a
 * camera matters. The outcome shows in plain counters that the listeners increment. Layout and
 * input handling take effect inside a frame, so a state is set first, then a frame runs, then the
 * result is read.
 */
#include "UiTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

using namespace lq;
using namespace lq::test;

namespace {

class EventRouting : public UiFixture {};

TEST_F(EventRouting, PressGoesToTheTopmostTargetLaterSiblingsOnTop) {
    int under = 0, over = 0;
    MakeButton("under", root, {0, 0}, {300, 300}, &under);
    // The lower button spans x from -150 to 150 and this one from -50 to 250, so a tap at x = -120
    // can only reach the lower one.
    MakeButton("over", root, {100, 0}, {300, 300}, &over);
    Tap(At({150, 0})); // inside both
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap(At({-120, 0})); // only the lower one
    EXPECT_EQ(under, 1);
    // A label on top of a button passes the press to the button above it in the hierarchy.
    int labelled = 0;
    Button* b = MakeButton("labelled", root, {0, 600}, {300, 100}, &labelled);
    auto* label = new GameObject("label");
    label->transform()->SetParent(b->transform(), false);
    // The label has the same 300 × 100 size as its button, so the tap at the centre meets the text
    // first and must still count for the button.
    label->AddComponent<RectTransform>()->sizeDelta = {300, 100};
    label->AddComponent<Text>()->text = "Play";
    Tap(At({0, 600}));
    EXPECT_EQ(labelled, 1);
}

TEST_F(EventRouting, CanvasSortingOrderBeatsHierarchyAndInactiveObjectsAreSkipped) {
    int low = 0, high = 0;
    auto* popupGo = new GameObject("Popup");
    auto* popup = popupGo->AddComponent<Canvas>();
    popup->sortingOrder = 5;
    // Adding the Canvas must already have given the object a RectTransform, since it is fetched
    // here as the button's parent.
    MakeButton("popupButton", popupGo->GetComponent<RectTransform>(), {0, 0}, {400, 400}, &high);
    // Created later in a canvas that sorts lower: it draws below the popup.
    auto* backGo = new GameObject("Back");
    backGo->AddComponent<Canvas>()->sortingOrder = 0;
    MakeButton("backButton", backGo->GetComponent<RectTransform>(), {0, 0}, {400, 400}, &low);
    Tap(At({0, 0}));
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    popupGo->SetActive(false);
    Tap(At({0, 0}));
    EXPECT_EQ(low, 1);
}

TEST_F(EventRouting, ClickNeedsReleaseOverTheSameButtonAndDoesNotHideTheGamesInput) {
    int a = 0, b = 0;
    MakeButton("a", root, {-300, 0}, {200, 200}, &a);
    MakeButton("b", root, {300, 0}, {200, 200}, &b);
    struct PressProbe : Component {
        bool sawDown = false, overUi = false;
        void Update() override {
            // The flags are latched with |= because a later frame without the press would
            // otherwise overwrite what the probe saw.
            sawDown |= Input::GetMouseButtonDown(0);
            overUi |= EventSystem::current()->IsPointerOverGameObject();
        }
    };
    auto* game = (new GameObject("game"))->AddComponent<PressProbe>();
    Frame(); // the probe starts
    ScriptedInput::Press(At({-300, 0}));
    Frame();
    EXPECT_TRUE(game->sawDown) << "the game still sees the press";
    EXPECT_TRUE(game->overUi);
    ScriptedInput::MoveTo(At({300, 0}));
    Frame();
    ScriptedInput::Release();
    Frame();
    // Both counters only go up, so a sum of zero shows that neither the pressed button nor the one
    // under the release was clicked.
    EXPECT_EQ(a + b, 0);
}

TEST_F(EventRouting, InteractableEnabledAndGroupsGateTheButton) {
    int clicks = 0;
    Button* b = MakeButton("b", root, {0, 0}, {200, 200}, &clicks);
    int below = 0;
    // A button lower in the stack must never receive presses that a gated button blocks.
    auto* backGo = new GameObject("Back");
    backGo->AddComponent<Canvas>()->sortingOrder = -1;
    MakeButton("below", backGo->GetComponent<RectTransform>(), {0, 0}, {200, 200}, &below);

    struct Case {
        const char* what;
        bool interactable, enabled, groupInteractable;
        int expected;
    } cases[] = {
        {"normal", true, true, true, 1},
        {"not interactable", false, true, true, 0},
        {"component disabled", true, false, true, 0},
        {"group not interactable", true, true, false, 0},
    };
    // The group sits on the canvas object, above b in the hierarchy but not above the button in
    // the back canvas. Closing it gates b alone.
    auto* group = canvasGo->AddComponent<CanvasGroup>();
    for (auto& c : cases) {
        clicks = 0;
        // All three gates are written on each turn, so no case inherits a setting from the one
        // before. The counter below is not reset: it adds up over the four taps and must still be
        // zero after the loop.
        b->interactable = c.interactable;
        b->SetEnabled(c.enabled);
        group->interactable = c.groupInteractable;
        Tap(At({0, 0}));
        EXPECT_EQ(clicks, c.expected) << c.what;
        EXPECT_EQ(b->IsInteractable(), c.expected == 1) << c.what;
    }
    EXPECT_EQ(below, 0);
    // The transition shows the state on the target graphic.
    b->SetEnabled(true);
    // The last case left the group closed. It has to be opened again, or the button would stay
    // gated whatever its own flag says.
    group->interactable = true;
    b->interactable = false;
    Frame();
    EXPECT_FLOAT_EQ(b->targetGraphic->tint().a, 0.5f);
    b->interactable = true;
    ScriptedInput::Press(At({0, 0}));
    Frame();
    EXPECT_TRUE(b->pressed());
    EXPECT_FLOAT_EQ(b->targetGraphic->tint().r, 0.78f);
    ScriptedInput::Release();
    Frame();
    EXPECT_FLOAT_EQ(b->targetGraphic->tint().r, 1.0f);

    // A group that lets raycasts through hands the press to the button below.
    group->blocksRaycasts = false;
    Tap(At({0, 0}));
    EXPECT_EQ(below, 1);
}

TEST_F(EventRouting, QuickTapWithinOneFrameClicksOnce) {
    int clicks = 0;
    MakeButton("b", root, {0, 0}, {200, 200}, &clicks);
    ScriptedInput::Press(At({0, 0}));
    // Press and release both arrive before the frame runs, so the click must come from two edges
    // seen together, without the button being held across a frame.
    ScriptedInput::Release();
    Frame();
    Frame(); // Input's flags were not cleared in between: still one click
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventRouting, CameraCanvasLaysOutInWorldSpaceInFrontOfItsCamera) {
    auto* camGo = new GameObject("Main Camera");
    camGo->transform()->SetPosition({2, 1, -10});
    auto* cam = camGo->AddComponent<Camera>();
    // The orthographic size is half the view's height, so 16 world units span 1920 canvas units,
    // or 120 canvas units per world unit. The marker's 480 units become 4 above the camera's y of
    // 1, and the plane lies 5 in front of z = -10, at -5.
    cam->orthographicSize = 8;
    auto* go = new GameObject("PopupCanvas");
    auto* c = go->AddComponent<Canvas>();
    c->renderMode = RenderMode::ScreenSpaceCamera;
    c->worldCamera = cam;
    c->planeDistance = 5;
    RectTransform* rt = go->GetComponent<RectTransform>();
    // A marker 480 canvas units above the centre of a 1080 × 1920 canvas: a quarter of the view up.
    RectTransform* marker = Ui("rootShowLevel", rt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 480}, {100, 100});
    int clicks = 0;
    marker->gameObject()->AddComponent<Image>();
    marker->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    c->UpdateLayout();
    Vector3 p = marker->position();
    EXPECT_NEAR(p.x, 2, 1e-4f);
    EXPECT_NEAR(p.y, 1 + 4, 1e-4f);
    EXPECT_NEAR(p.z, -5, 1e-4f);
    Vector3 screen = cam->WorldToScreenPoint(p);
    ExpectNear(marker->ScreenCenter(), screen.xy(), 0.01f);
    // The tap uses the marker's projected centre, so hit testing has to go through the same camera
    // as the layout.
    Tap(marker->ScreenCenter());
    EXPECT_EQ(clicks, 1);
}

} // namespace
