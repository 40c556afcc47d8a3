// The screen fade, the dimming panel and the white strip of the screen controller.
#include "game/ShellHarness.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Image.h"

namespace lq {
namespace {

using test::ShellHarness;

class ScreenChange : public ::testing::Test {
  protected:
    void SetUp() override {
        // The harness has already opened its empty store when SetUp runs, so the key is in place
        // when Launch() reads it.
        PlayerPrefs::SetInt("CurrentLevelKey", 80);
        h.Launch();
    }
    Image* fade() { return h.ui()->fadeScreen; }
    Image* panel() { return h.ui()->panelPopup; }
    ShellHarness h;
};

TEST_F(ScreenChange, CallbackRunsAtFullCoverAndTheFadeIsGoneAfterOneSecond) {
    int calls = 0;
    // No opacity is negative, so -1 would reveal a callback that never recorded one.
    float coverAlpha = -1;
    h.ui()->StartFadeScreen([&] {
        ++calls;
        coverAlpha = fade()->color.a;
    });
    EXPECT_TRUE(h.FadeShown());
    // Advance rounds to whole frames: 27 here and 6 next, so the callback must fall between 0.45 s
    // and 0.55 s.
    h.Advance(0.45f);
    EXPECT_EQ(calls, 0);
    h.Advance(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(coverAlpha, 1.0f);
    // Now 57 frames have run, 0.95 s, and the fade must still show; the next 6 take it past one
    // second.
    h.Advance(0.4f);
    EXPECT_TRUE(h.FadeShown());
    h.Advance(0.1f);
    EXPECT_FALSE(h.FadeShown());
    EXPECT_NEAR(fade()->color.a, 0.0f, 1e-5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScreenChange, EmptyCallbackStillCoversAndUncovers) {
    h.ui()->StartFadeScreen(nullptr);
    h.Advance(0.45f);
    EXPECT_TRUE(h.FadeShown());
    h.Advance(0.6f);
    EXPECT_FALSE(h.FadeShown());
}

TEST_F(ScreenChange, PanelFadeInStartsFromZeroEvenWhenAlreadyShown) {
    panel()->gameObject()->SetActive(true);
    // 190/255, about 0.745, is the panel's full opacity, so a fade that continued from the current
    // value would show no change.
    panel()->color.a = 190.0f / 255.0f;
    h.ui()->FadeInPanel();
    EXPECT_FLOAT_EQ(panel()->color.a, 0.0f) << "the first step applies opacity 0";
    // 0.12 s rounds to 7 frames, about 0.117 s and slightly short of half-way, hence the wide
    // tolerance.
    h.Advance(0.12f);
    EXPECT_NEAR(panel()->color.a, 0.745f * 0.5f, 0.05f);
    h.Advance(0.15f);
    EXPECT_FLOAT_EQ(panel()->color.a, 190.0f / 255.0f);
}

TEST_F(ScreenChange, PanelFadeInForLoadingTakesATenthOfASecond) {
    h.ui()->FadeInPanelForLoading();
    EXPECT_TRUE(panel()->gameObject()->activeSelf());
    h.Advance(0.12f);
    EXPECT_FLOAT_EQ(panel()->color.a, 190.0f / 255.0f);
}

TEST_F(ScreenChange, PanelFadeOutFollowsItsProgressThenHidesThePanel) {
    h.ui()->FadeInPanel();
    h.Advance(0.3f);
    const float start = panel()->color.a;
    h.ui()->FadeOutPanel();
    EXPECT_FLOAT_EQ(panel()->color.a, start);
    h.Frame();
    // One frame is (1/60) / 0.25 = 1/15 of the fade, so 14/15 of the starting opacity remains,
    // about 0.695.
    EXPECT_NEAR(panel()->color.a, start * (1 - (1 / 60.0f) / 0.25f), 1e-4f);
    h.Advance(0.1f);
    EXPECT_TRUE(panel()->gameObject()->activeSelf());
    // That makes 1 + 6 + 10 = 17 frames, about 0.283 s, just past the quarter second the fade
    // takes.
    h.Advance(0.17f);
    EXPECT_FALSE(panel()->gameObject()->activeSelf());
    EXPECT_GT(panel()->color.a, 0.0f) << "the last opacity applied is the last step's below 1";
}

TEST_F(ScreenChange, WhiteStripShowsHidesAndTakesItsHeight) {
    h.ui()->ShowWhiteImage();
    EXPECT_TRUE(h.ui()->whiteBottomImage->gameObject()->activeSelf());
    h.ui()->ChangeWhiteImageSizeForIphoneX(210);
    EXPECT_FLOAT_EQ(h.ui()->whiteBottomImage->rect().height, 210.0f);
    h.ui()->HideWhiteImage();
    EXPECT_FALSE(h.ui()->whiteBottomImage->gameObject()->activeSelf());
}

} // namespace
} // namespace lq
