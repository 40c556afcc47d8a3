/*
 * Checks how canvases, anchors, layout groups and size fitters turn their settings into
 * rectangles, and when that work is repeated. The geometry tests mostly force a layout directly
 * and compare the result with sums worked out by hand. The caching tests start from a settled
 * canvas, change one thing, run a frame and watch the canvas's pass counter. They then compare the
 * placement the frame left with a forced rebuild, so skipped work shows up as a difference.
 * Several caching cases build on the state left by earlier ones, so their order matters.
 */
#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace lq;
using namespace lq::test;

namespace {

// The scale is the width ratio to the power of 1 - match, times the height ratio to the power of
// match. For 1080 × 2160 the ratios are 1 and 1.125, so a match of 0.5 gives about 1.0607. A plain
// average would give 1.0625, which the tolerance of 1e-4 tells apart.
TEST(CanvasScalerMath, MatchFactorBlendsWidthAndHeightInLogSpace) {
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    } cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},
        {{1080, 1920}, 1.0f, 1.0f},
        {{1080, 2160}, 0.0f, 1.0f},                     // match width: the width ratio
        {{1080, 2160}, 1.0f, 1.125f},                   // match height
        {{1080, 2160}, 0.5f, std::sqrt(1.0f * 1.125f)}, // geometric mean
        {{1536, 2048}, 0.0f, 1536.0f / 1080},
        {{1536, 2048}, 1.0f, 2048.0f / 1920},
        {{1536, 2048}, 0.5f, std::sqrt(1536.0f / 1080 * 2048.0f / 1920)},
        {{540, 960}, 0.25f, 0.5f},
    };
    for (auto& c : cases) {
        EXPECT_NEAR(CanvasScaler::MatchScale(c.screen, {1080, 1920}, c.match), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2;
    // With a constant pixel size the screen plays no part: the set factor of 2 comes back even
    // though the height ratio here is 1.125.
    EXPECT_FLOAT_EQ(s.ScaleFor({1080, 2160}), 2);
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, ScalerSizesTheCanvasAndAnchorsFollowTheScreen) {
    Screen::SetSize(1080, 2160);
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 1;
    // Top-right corner marker, 100 × 100, pivot at its own top-right.
    RectTransform* marker = Ui("marker", root, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.125f);
    // The canvas is the screen divided by the scale: 1080 / 1.125 = 960 and 2160 / 1.125 = 1920.
    // The marker's 100 units therefore cover 112.5 pixels.
    ExpectNear({root->rect().width, root->rect().height}, {960, 1920});
    Vector3 c[4];
    marker->GetWorldCorners(c);
    ExpectNear(c[2].xy(), {1080, 2160}, 0.01f); // overlay world space is screen pixels
    ExpectNear(c[0].xy(), {1080 - 112.5f, 2160 - 112.5f}, 0.01f);
}

TEST_F(LayoutTest, AnchorsPivotAndOffsetsPlaceTheTransform) {
    canvas->UpdateLayout();
    // Stretched across the top with 20 units of margin, 200 high.
    RectTransform* bar = Ui("bar", root, {0, 1}, {1, 1}, {0, -20}, {-40, 200}, {0.5f, 1});
    bar->ApplyTree();
    // Across stretched anchors sizeDelta is added to the parent's span, so -40 gives 1080 - 40 =
    // 1040. Offsets come from the anchored position less or plus the pivot's share of sizeDelta:
    // the minimum x is 0 + 40 × 0.5 = 20, and the minimum y is -20 - 200 = -220.
    EXPECT_FLOAT_EQ(bar->rect().width, 1040);
    ExpectNear(bar->localPosition().xy(), {0, 960 - 20});
    ExpectNear(bar->offsetMin(), {20, -220});
    ExpectNear(bar->offsetMax(), {-20, -20});
    // Moving one corner must leave the opposite one in place, so both size and anchored position
    // change: the width becomes 1080 - 100 - 20 = 960 and the height -20 + 320 = 300.
    bar->SetOffsetMin({100, -320});
    EXPECT_FLOAT_EQ(bar->rect().width, 960);
    EXPECT_FLOAT_EQ(bar->rect().height, 300);
    ExpectNear(bar->offsetMax(), {-20, -20});

    // A child anchored to the bar's bottom-left follows when the bar grows.
    RectTransform* dot = Ui("dot", bar, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    dot->ApplyTree();
    Vector3 before = dot->position();
    // The bar's pivot is on its top edge, so 50 more units of height push its bottom edge down by
    // 50. The dot is read with no frame or ApplyTree call in between, so the setter alone has to
    // be enough.
    bar->SetSizeDelta({bar->sizeDelta.x, bar->sizeDelta.y + 50});
    EXPECT_NEAR(dot->position().y, before.y - 50, 1e-3f);
}

TEST_F(LayoutTest, MovingTheTransformIsTakenOverAsAnchoredPosition) {
    RectTransform* box = Ui("box", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    Frame();
    Tweens::LocalMove(box->transform(), {200, 100, 0}, 0.5f);
    // Running past the tween's 0.5 seconds matters twice: the target is reached exactly, and no
    // tween is left to overwrite the field written later.
    Seconds(0.6f);
    ExpectNear(box->localPosition().xy(), {200, 100});
    // Anchors and the parent's pivot are both at the centre, so the anchored position has the same
    // numbers as the local position.
    ExpectNear(box->anchoredPosition, {200, 100});
    // Writing the field afterwards wins again.
    box->anchoredPosition = {-50, 0};
    Frame();
    ExpectNear(box->localPosition().xy(), {-50, 0});
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenAndFitterSizesContent) {
    RectTransform* content = Ui("content", root, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. The last two differ on purpose of the sums below: 20
    // is the gap above the first item and 30 the room under the last.
    group->padding = {10, 10, 20, 30};
    group->spacing = 5;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* items[3];
    for (int i = 0; i < 3; ++i)
        items[i] =
            Ui("item" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {50, 100.0f + i * 10});
    items[1]->gameObject()->SetActive(false); // inactive children take no room

    LayoutRebuilder::ForceRebuildLayoutImmediate(content);
    // Only items 0 and 2 count, with heights 100 and 120 and a single gap between them, 275 in
    // all. The hidden item takes neither its height nor a second gap.
    EXPECT_FLOAT_EQ(content->rect().height, 20 + 100 + 5 + 120 + 30);
    // Positions are final right away: item 0's top edge 20 below the content's top, full inner width.
    Vector3 c0[4], c2[4], cc[4];
    items[0]->GetWorldCorners(c0);
    items[2]->GetWorldCorners(c2);
    content->GetWorldCorners(cc);
    EXPECT_NEAR(cc[1].y - c0[1].y, 20, 1e-3f);
    EXPECT_NEAR(c0[0].x - cc[0].x, 10, 1e-3f);
    // The group replaces the width of 50 the items were made with.
    EXPECT_NEAR(items[0]->rect().width, 1080 - 20, 1e-3f);
    EXPECT_NEAR(c0[0].y - c2[1].y, 5, 1e-3f);

    // Activating the middle child relays out by the next frame.
    items[1]->gameObject()->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(content->rect().height, 20 + 100 + 5 + 110 + 5 + 120 + 30);
}

TEST_F(LayoutTest, HorizontalGroupLinesChildrenUpAndCentresTheRow) {
    RectTransform* bar = Ui("bar", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 200});
    auto* row = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 20;
    row->childAlignment = TextAnchor::MiddleCenter;
    row->childForceExpandHeight = false;
    RectTransform* a = Ui("a", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
    RectTransform* b = Ui("b", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {200, 50});
    LayoutRebuilder::ForceRebuildLayoutImmediate(bar);
    // The row is 320 wide: it starts 340 in from the bar's left edge; each child is centred vertically.
    ExpectNear(a->localPosition().xy(), {-500 + 340 + 50, 0});
    ExpectNear(b->localPosition().xy(), {-500 + 340 + 120 + 100, 0});
}

TEST_F(LayoutTest, GridFillsRowsByColumnCountAndAlignsTheBlock) {
    RectTransform* content = Ui("grid", root, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 150};
    grid->spacing = {20, 30};
    grid->padding = {0, 0, 40, 40};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    grid->childAlignment = TextAnchor::UpperCenter;
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back(Ui("c" + std::to_string(i), content, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(content);

    // Ten cells in four columns need three rows, the last holding two cells. That gives three
    // heights of 150, two gaps of 30 and the padding, 590 in all.
    EXPECT_FLOAT_EQ(content->rect().height, 40 + 3 * 150 + 2 * 30 + 40);
    const float blockW = 4 * 200 + 3 * 20, left = (1080 - blockW) / 2;
    Vector3 cc[4];
    content->GetWorldCorners(cc);
    auto topLeft = [&](int i) {
        Vector3 c[4];
        cells[size_t(i)]->GetWorldCorners(c);
        // Corner 1 is the top left. The y difference is turned round so that distances grow
        // downward, as rows do.
        return Vector2{c[1].x - cc[1].x, cc[1].y - c[1].y};
    };
    ExpectNear(topLeft(0), {left, 40});
    ExpectNear(topLeft(3), {left + 3 * 220, 40});
    ExpectNear(topLeft(4), {left, 40 + 180});
    // Cell 9 is in row 2, column 1, counting from zero. A short last row still starts at the
    // block's left edge and is not centred by itself.
    ExpectNear(topLeft(9), {left + 220, 40 + 2 * 180});
    EXPECT_FLOAT_EQ(cells[9]->rect().width, 200);
}

} // namespace

namespace {

// A settled canvas: a list stacked by a group and sized by a fitter (one row hidden), a label sized
// to its text, and a marker in the top-right corner.
class LayoutCacheTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        list = Ui("list", root, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
        group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
        group->spacing = 10;
        list->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 2; ++i)
            rows[i] = Ui("row" + std::to_string(i), list, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {50, 100});
        hidden = Ui("hidden", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {50, 40});
        hidden->gameObject()->SetActive(false);
        label = Ui("label", root, {0.5f, 0}, {0.5f, 0}, {0, 100}, {0, 0}, {0.5f, 0});
        text = label->gameObject()->AddComponent<Text>();
        text->text = "Go";
        text->fontSize = 40;
        // Without wrapping, the preferred width is that of the whole line, so longer text makes
        // the label wider.
        text->horizontalOverflow = Text::Overflow::Overflow;
        auto* fit = label->gameObject()->AddComponent<ContentSizeFitter>();
        fit->horizontalFit = fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        marker = Ui("marker", root, {1, 1}, {1, 1}, {-20, -20}, {40, 40});
        // Setup must end with the layout at rest, because the tests compare pass counts from here
        // on.
        Frames(3);
    }

    // Every rect's position and size under the canvas.
    std::vector<float> Placement() const {
        std::vector<float> out;
        for (Transform* t : root->gameObject()->GetComponentsInChildren<Transform>()) {
            auto* rt = t->gameObject()->GetComponent<RectTransform>();
            // Every Transform under the canvas needs a RectTransform beside it, as the pointer is
            // used without a check.
            Rect r = rt->rect();
            Vector3 p = t->localPosition();
            out.insert(out.end(), {p.x, p.y, r.width, r.height});
        }
        return out;
    }
    // What the frame left is what a full layout from scratch gives.
    void ExpectUpToDate(const char* what) {
        // The frame's result has to be copied before the rebuild overwrites it. Floats are
        // compared exactly, since the same inputs must give the same numbers by either route.
        std::vector<float> seen = Placement();
        LayoutRebuilder::ForceRebuildLayoutImmediate(root);
        EXPECT_EQ(seen, Placement()) << what << ": the frame left a stale layout";
    }
    float ListHeight() const { return list->rect().height; }

    RectTransform* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    RectTransform* rows[2]{};
    RectTransform* hidden = nullptr;
    RectTransform* label = nullptr;
    Text* text = nullptr;
    RectTransform* marker = nullptr;
};

TEST_F(LayoutCacheTest, SettledCanvasIsNotLaidOutAgain) {
    const int passes = canvas->layoutPasses();
    // A counter stuck at zero would make the comparisons below pass without proving anything.
    EXPECT_GT(passes, 0);
    Frames(30);
    EXPECT_EQ(canvas->layoutPasses(), passes);
    // Nor by what the layout does not read: colour, scale and turn.
    text->color = Color{1, 0, 0, 1};
    marker->transform()->SetLocalScale({2, 2, 1});
    marker->transform()->SetLocalEulerAngles({0, 0, 30});
    Frames(5);
    EXPECT_EQ(canvas->layoutPasses(), passes);
    ExpectUpToDate("unchanged");
}

TEST_F(LayoutCacheTest, EachKindOfChangeIsLaidOutInTheSameFrame) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> expect;
    };
    // These sizes are taken before the first change. Later height checks add up from this
    // baseline, including what earlier cases left behind.
    const float rowsHeight = ListHeight();
    const float labelWidth = label->rect().width;
    // It is filled by the case that adds a child and used by later ones through the captured
    // reference, so those cases cannot run before it.
    RectTransform* added = nullptr;
    const Case cases[] = {
        {"a rect's field written",
         [&] {
             marker->anchoredPosition = {-100, -20};
         },
         [&] {
             ExpectNear(marker->localPosition().xy(), {540 - 100, 960 - 20});
         }},
        {"a rect moved through its Transform",
         [&] {
             marker->transform()->SetLocalPosition({0, 0, 0});
         },
         [&] {
             // The marker's anchor is the top-right corner, at (540, 960) from the centre, so a
             // local position of zero reads back as minus that.
             ExpectNear(marker->anchoredPosition, {-540, -960});
         }},
        {"a size written",
         [&] {
             rows[0]->sizeDelta = {50, 150};
         },
         [&] { EXPECT_FLOAT_EQ(ListHeight(), rowsHeight + 50); }},
        {"text changed", [&] { text->text = "Go on, tap to play"; },
         [&] { EXPECT_GT(label->rect().width, labelWidth + 100); }},
        {"an object activated", [&] { hidden->gameObject()->SetActive(true); },
         [&] { EXPECT_FLOAT_EQ(ListHeight(), rowsHeight + 50 + 10 + 40); }},
        {"a child added",
         [&] {
             added = Ui("added", list, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {50, 30});
         },
         [&] { EXPECT_FLOAT_EQ(ListHeight(), rowsHeight + 50 + 10 + 40 + 10 + 30); }},
        {"a sibling moved first", [&] { added->transform()->SetAsFirstSibling(); },
         [&] { EXPECT_GT(added->localPosition().y, rows[0]->localPosition().y); }},
        {"a group setting changed", [&] { group->spacing = 20; },
         [&] { EXPECT_FLOAT_EQ(ListHeight(), rowsHeight - 10 + 50 + 40 + 30 + 3 * 20); }},
        {"a child destroyed", [&] { Scene::Destroy(added->gameObject()); },
         [&] { EXPECT_FLOAT_EQ(ListHeight(), rowsHeight - 10 + 50 + 40 + 2 * 20); }},
        {"the group disabled and the row resized",
         [&] {
             // The group has to be off first, or it would place the row itself and override the
             // position written next.
             group->SetEnabled(false);
             rows[1]->anchoredPosition = {0, -700};
         },
         [&] { EXPECT_NEAR(rows[1]->localPosition().y, -700, 1e-3f); }},
        {"the screen resized", [&] { Screen::SetSize(1080, 2400); },
         [&] {
             EXPECT_FLOAT_EQ(root->rect().height, 2400);
             ExpectNear(marker->localPosition().xy(), {0, 1200 - 960}); // kept where it was moved to
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The count is read after the change and before the frame, so passes run by the change
        // itself do not satisfy the check.
        const int before = canvas->layoutPasses();
        Frame();
        EXPECT_GT(canvas->layoutPasses(), before);
        // The case's own check comes before the full rebuild, which would otherwise repair a stale
        // layout and hide it.
        c.expect();
        ExpectUpToDate(c.what);
        // Settles again: a frame or two, then no more passes.
        Frames(2);
        const int settled = canvas->layoutPasses();
        Frames(5);
        EXPECT_EQ(canvas->layoutPasses(), settled);
    }
}

TEST_F(LayoutCacheTest, CameraCanvasFollowsItsCameraInTheSameFrame) {
    auto* camGo = new GameObject("camera");
    auto* cam = camGo->AddComponent<Camera>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    Frames(3);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"camera moved",
         [&] {
             camGo->transform()->SetPosition({3, 4, -10});
         }},
        {"camera zoomed", [&] { cam->orthographicSize = 5; }},
        {"camera viewport narrowed", [&] { cam->rect = Rect(0, 0, 0.5f, 1); }},
        {"plane distance changed", [&] { canvas->planeDistance = 20; }},
        {"screen resized", [&] { Screen::SetSize(720, 1280); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Frame();
        // The changes pile up too: the viewport stays half as wide when the screen becomes 720 ×
        // 1280, so the last pixel rect is 360 × 1280.
        Rect pr = cam->pixelRect();
        Vector3 want =
            cam->ScreenToWorldPoint({pr.x + pr.width / 2, pr.y + pr.height / 2, canvas->planeDistance});
        Vector3 at = canvasGo->transform()->position();
        EXPECT_NEAR(at.x, want.x, 1e-4f);
        EXPECT_NEAR(at.y, want.y, 1e-4f);
        EXPECT_NEAR(at.z, want.z, 1e-4f);
        // The view's world height is spread over the camera's pixel height. With a size of 5 and
        // 1280 pixels the scale is 10 / 1280 = 0.0078125.
        EXPECT_NEAR(canvasGo->transform()->localScale().y, 2 * cam->orthographicSize / pr.height, 1e-6f);
        EXPECT_FLOAT_EQ(root->rect().width, pr.width);
        ExpectUpToDate(c.what);
    }
}

} // namespace
