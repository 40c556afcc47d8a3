/*
 * Checks who receives a pointer press while an ad is on screen: the ad, or the game beneath it.
 * The fixture lays a full-screen button under the ad view and adds a probe that reads Input
 * directly, so a press leaking through either the UI or raw input is counted. Each test brings up
 * an interstitial, a rewarded video or a banner through Bridge, feeds scripted presses frame by
 * frame, then compares the counters with the state of the ad. The last test renders the layers and
 * samples pixels to check their order.
 */
#include "ServicesFixture.h"

#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/services/AdOverlayView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"

namespace {

using lq::AdOverlay;
using lq::AdOverlayView;
using lq::Input;
using lq::ScriptedInput;

// Counts the pointer as a game component sees it (the hand reads Input the same way).
class PointerProbe : public lq::Component {
  public:
    // Each query adds one when true. A press therefore counts once in downs and once in ups, while
    // held grows with every frame the button stays down.
    void Update() override {
        downs += Input::GetMouseButtonDown(0);
        ups += Input::GetMouseButtonUp(0);
        held += Input::GetMouseButton(0);
    }
    int downs = 0, ups = 0, held = 0;
};

class AdOverlayTest : public lqtest::ServicesTest {
  protected:
    void SetUp() override {
        // Input is static and outlives a test, so it is reset here and again in TearDown; a press
        // left over from one test would otherwise be counted in the next.
        Input::Reset();
        lq::Screen::SetSize(540, 960);
        auto* services = new lq::GameObject("Services");
        services->AddComponent<lq::ShowAds>();
        bridge = services->AddComponent<lq::Bridge>();
        view = AdOverlayView::Ensure();
        probe = (new lq::GameObject("Probe"))->AddComponent<PointerProbe>();
        // A full-screen button of the game's UI under the ad.
        auto* canvas = new lq::GameObject("Canvas");
        canvas->AddComponent<lq::RectTransform>();
        canvas->AddComponent<lq::Canvas>();
        auto* buttonObject = new lq::GameObject("Button");
        buttonObject->transform()->SetParent(canvas->transform(), false);
        auto* rt = buttonObject->AddComponent<lq::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the button over its whole parent,
        // so any point on the screen hits it unless an ad takes the press first.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        buttonObject->AddComponent<lq::Image>();
        button = buttonObject->AddComponent<lq::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        Frame();
    }
    void TearDown() override { Input::Reset(); }

    /// Program frames: input fed before the first one is seen by that frame only.
    void Frame(int n = 1) { Step(n); }
    // Press and release get a frame each, so the probe can see the down and the up as separate
    // events.
    void Tap(lq::Vector2 at) {
        ScriptedInput::Press(at);
        Frame();
        ScriptedInput::Release();
        Frame();
    }
    /// Shows an interstitial (ready about a second after start; pacing switched off).
    void ShowInterstitial() {
        lq::ShowAds::Instance()->settimeshowad(-1);
        Frame(70);
        bridge->ShowInterstitial();
        Frame();
        ASSERT_EQ(ads.Overlay().kind, AdOverlay::Kind::Interstitial);
    }

    lq::Bridge* bridge = nullptr;
    AdOverlayView* view = nullptr;
    PointerProbe* probe = nullptr;
    lq::Button* button = nullptr;
    int clicks = 0;
};

// This is the control for the tests below: the same tap reaches both the probe and the button
// here, so their zero counts later mean that the ad took the press.
TEST_F(AdOverlayTest, WithoutAnAdPressesReachTheGameAndItsUi) {
    lq::Rect r;
    EXPECT_FALSE(AdOverlayView::CloseControlRect(r));
    EXPECT_FALSE(AdOverlayView::OverlayRect(r));
    Tap({270, 480});
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(clicks, 1);
}

// The release arrives one frame after the press and must be swallowed as well, even if the ad has
// already gone by then. None of the three counters can be negative, so a sum of zero means that
// each is zero.
TEST_F(AdOverlayTest, PressOnTheCloseControlClosesTheAdAndNothingBelowSeesIt) {
    ShowInterstitial();
    lq::Rect close;
    ASSERT_TRUE(AdOverlayView::CloseControlRect(close));
    EXPECT_GT(close.x, 540 / 2) << "top right";
    EXPECT_GT(close.y, 960 / 2);
    EXPECT_LE(close.xMax(), 540);
    EXPECT_LE(close.yMax(), 960);
    Tap(close.center());
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::None);
    EXPECT_EQ(probe->downs + probe->ups + probe->held, 0);
    EXPECT_EQ(clicks, 0);
    Tap({270, 480});
    EXPECT_EQ(probe->downs, 1) << "after the close the game gets its presses again";
    EXPECT_EQ(clicks, 1);
}

TEST_F(AdOverlayTest, PressesElsewhereOnTheAdAreSwallowed) {
    ShowInterstitial();
    Tap({270, 480});
    // Holding for ten frames tests the held state too: an ad that blocked just the first frame
    // would let held grow.
    ScriptedInput::Press({100, 100});
    Frame(10);
    ScriptedInput::Release();
    Frame();
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::Interstitial) << "only the close control closes it";
    EXPECT_EQ(probe->downs + probe->ups + probe->held, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(AdOverlayTest, RewardedVideoCanBeClosedEarlyWithoutReward) {
    bool rewarded = false;
    bridge->ShowReward([&] { rewarded = true; });
    Frame(60);
    lq::Rect close;
    ASSERT_TRUE(AdOverlayView::CloseControlRect(close)) << "a rewarded video may always be closed";
    Tap(close.center());
    // Waiting on after the close shows that the reward does not arrive late, at the time the video
    // would have ended.
    Frame(60 * 6);
    EXPECT_EQ(ads.Overlay().kind, AdOverlay::Kind::None);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(clicks, 0);
}

// Screen points count up from the bottom, so y = 0 with the full width of 540 is a strip along the
// lower edge, and the tap at y = 600 lies above it.
TEST_F(AdOverlayTest, BannerTakesPressesOnItsStripOnly) {
    bridge->ShowBanner();
    lq::Rect banner;
    ASSERT_TRUE(AdOverlayView::BannerRect(banner));
    EXPECT_EQ(banner.y, 0);
    EXPECT_EQ(banner.width, 540);
    Tap(banner.center());
    EXPECT_EQ(probe->downs, 0);
    EXPECT_EQ(clicks, 0);
    Tap({270, 600});
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(clicks, 1);
    bridge->HideBanner();
    EXPECT_FALSE(AdOverlayView::BannerRect(banner));
}

TEST_F(AdOverlayTest, DrawsTheAdAboveTheGameAndTheBannerStrip) {
    std::string err;
    auto window = lq::Window::CreateHeadless(540, 960, &err);
    ASSERT_TRUE(window) << err;
    auto* render = scene->GetOrAddSystem<lq::RenderSystem>();
    render->present = false;
    bridge->ShowBanner();
    Frame();
    auto shot = window->Capture();
    ASSERT_TRUE(shot);
    // The capture counts its rows from the top while the ad rectangles count from the bottom. With
    // a height of 960, 10 from the bottom becomes row 949.
    auto at = [&](int x, int yFromBottom) { return shot->GetPixel(x, shot->height() - 1 - yFromBottom); };
    lq::Color strip = at(270, 10);
    EXPECT_GT(strip.r, 0.8f) << "the light banner strip at the bottom";
    lq::Color game = at(270, 700);
    EXPECT_GT(game.r + game.g + game.b, 2.5f) << "the white game button shows above the banner";

    ShowInterstitial();
    Frame();
    shot = window->Capture();
    lq::Color panel = at(40, 300);
    EXPECT_LT(panel.r + panel.g + panel.b, 0.5f) << "the dark ad panel covers the game";
    lq::Rect close;
    ASSERT_TRUE(AdOverlayView::CloseControlRect(close));
    // The sample lies a fifth of the width in from the left edge, at half height. High red with
    // low green rules out both the dark panel, which lacks the red, and a white area, which has
    // too much green.
    lq::Color x = at(int(close.x + close.width * 0.2f), int(close.y + close.height * 0.5f));
    EXPECT_GT(x.r, 0.7f) << "the red close control";
    EXPECT_LT(x.g, 0.5f);
}

} // namespace
