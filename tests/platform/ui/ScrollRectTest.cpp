#include "platform/ui/ScrollRect.h"
#include "UiTestSupport.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace lq;
using namespace lq::test;

namespace {

// A 1080 × 1000 view in the middle of the screen over a list of 20 rows of 100 (2000 high).
class ScrollTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        view = Ui("ScrollView", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1000});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        content = Ui("Content", view, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
        content->gameObject()->AddComponent<VerticalLayoutGroup>();
        content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 20; ++i) {
            Button* b = MakeButton("Row" + std::to_string(i), content, {}, {1080, 100}, &rowClicks);
            rows.push_back(b->GetComponent<RectTransform>());
        }
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.AddListener([this] { ++changes; });
        scroll->onBeginDrag.AddListener([this] { ++beginDrags; });
        LayoutRebuilder::ForceRebuildLayoutImmediate(content);
        Frame();
    }
    // Holds the pointer and moves it `dy` pixels in `frames` equal steps, then releases.
    void Drag(Vector2 from, float dy, int frames) {
        ScriptedInput::Press(from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            ScriptedInput::MoveTo({from.x, from.y + dy * i / frames});
            Frame();
        }
        ScriptedInput::Release();
        Frame();
    }
    float y() const { return content->anchoredPosition.y; }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<RectTransform*> rows;
    int rowClicks = 0, changes = 0, beginDrags = 0;
};

TEST_F(ScrollTest, NormalizedPositionMapsTheHiddenLengthAndClampsInCentring) {
    EXPECT_FLOAT_EQ(content->rect().height, 2000);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-4f) << "top row shown";
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_NEAR(y(), 1000, 1e-3f) << "bottom edge of the list on the view's bottom edge";
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4f);
    scroll->SetNormalizedPosition({0, 0.25f});
    EXPECT_NEAR(y(), 750, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    // Positions are applied at once: row 0 sits 750 above the view's top edge.
    Vector3 r0[4], v[4];
    rows[0]->GetWorldCorners(r0);
    view->GetWorldCorners(v);
    EXPECT_NEAR(r0[1].y - v[1].y, 750, 1e-3f);
    int before = changes;
    Frame();
    EXPECT_EQ(changes, before + 1) << "one value-changed call for the move, in the next late update";
    Frame();
    EXPECT_EQ(changes, before + 1) << "none without movement";
}

TEST_F(ScrollTest, ElasticOverscrollSpringsBackAndClampedNeverLeaves) {
    // Pull the list down from the top by 300 px: it follows with resistance.
    ScriptedInput::Press(At({0, 0}));
    Frame();
    for (int i = 1; i <= 10; ++i) {
        ScriptedInput::MoveTo(At({0, -30.0f * i}));
        Frame();
    }
    EXPECT_LT(y(), -50);
    EXPECT_GT(y(), -300);
    EXPECT_EQ(beginDrags, 1);
    ScriptedInput::Release();
    Frame();
    Seconds(1.0f);
    EXPECT_NEAR(y(), 0, 0.5f) << "back at the top edge";
    EXPECT_EQ(rowClicks, 0) << "a drag never clicks the row it started on";

    scroll->movementType = ScrollRect::MovementType::Clamped;
    float lowest = 0;
    ScriptedInput::Press(At({0, 0}));
    Frame();
    for (int i = 1; i <= 10; ++i) {
        ScriptedInput::MoveTo(At({0, -30.0f * i}));
        Frame();
        lowest = std::min(lowest, y());
    }
    ScriptedInput::Release();
    Frame();
    EXPECT_GE(lowest, -0.01f);
}

TEST_F(ScrollTest, InertiaCarriesOnAfterReleaseAndDecays) {
    Drag(At({0, -200}), 120, 8); // a flick upward: the list scrolls toward its end
    float atRelease = y();
    EXPECT_GT(scroll->velocity().y, 100);
    Seconds(0.5f);
    float later = y();
    EXPECT_GT(later, atRelease + 20);
    Seconds(5.0f);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);
    EXPECT_GE(y(), later);
    EXPECT_LT(y(), 1000) << "a short flick stops before the end";
}

TEST_F(ScrollTest, RowsOutsideTheMaskNeitherHitNorShowAndTapsOnRowsClick) {
    Tap(At({0, 450})); // row 0 at the top of the view
    EXPECT_EQ(rowClicks, 1);
    // Row 12 lies below the view (rows 0–9 are visible): a tap below the view reaches nothing.
    Tap(At({0, -700}));
    EXPECT_EQ(rowClicks, 1);
    EXPECT_TRUE(EventSystem::RaycastAll(At({0, -700})).empty());
}

} // namespace

namespace {

TEST_F(ScrollTest, TheWheelOverTheViewMovesTheListANotchAtATimeAndStopsAtTheEdges) {
    scroll->scrollSensitivity = 80;
    auto wheel = [&](Vector2 at, float notches) {
        ScriptedInput::MoveTo(at);
        Input::AddScroll({0, notches});
        Frame();
        Frame();
    };
    const Vector2 centre{540, 960};
    wheel(centre, -2); // pulled towards the player: the rows below come up
    EXPECT_FLOAT_EQ(y(), 160);
    wheel(centre, 5); // pushed away: back up, but never past the top
    EXPECT_FLOAT_EQ(y(), 0);
    wheel(centre, -100);
    EXPECT_FLOAT_EQ(y(), 1000) << "clamped at the bottom: 2000 of rows in a 1000 view";
    wheel({540, 100}, 3); // below the view
    EXPECT_FLOAT_EQ(y(), 1000) << "the wheel outside the view moves nothing";

    // Something drawn over the view takes the wheel.
    RectTransform* cover = Ui("Popup", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    cover->gameObject()->AddComponent<Image>();
    wheel(centre, 3);
    EXPECT_FLOAT_EQ(y(), 1000);
}

} // namespace
