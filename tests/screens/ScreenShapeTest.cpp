// The main scene on phone shapes other than 9:16: the scaler rule, the shrunk level and the frame.
#include "game/ShellHarness.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace lq {
namespace {

using test::ShellHarness;

struct Shape {
    int w, h;
    float match;      // the scalers' factor after the start step
    float levelScale; // of the level parent
};

// Every control of a screen must sit on the screen and take its own presses.
void ExpectReachable(ShellHarness& h, const std::vector<std::string>& paths) {
    Canvas::ForceUpdateCanvases();
    for (auto& p : paths) {
        auto* rt = h.Get<RectTransform>(p);
        ASSERT_NE(rt, nullptr) << p;
        Vector2 c = ShellHarness::ScreenCentre(rt);
        EXPECT_GE(c.x, 0) << p;
        EXPECT_LE(c.x, Screen::width()) << p;
        EXPECT_GE(c.y, 0) << p;
        EXPECT_LE(c.y, Screen::height()) << p;
        Graphic* top = EventSystem::RaycastTopmost(c);
        ASSERT_NE(top, nullptr) << p;
        EXPECT_TRUE(top->transform()->IsChildOf(rt->transform()))
            << p << " is covered by " << top->gameObject()->name;
    }
}

TEST(ScreenShape, TheSceneFitsNineBySixteenOneByTwoAndThreeByFour) {
    const Shape shapes[] = {
        {540, 960, 0.5f, 1.0f}, {1080, 2160, 0.0f, 8.0f / 9.0f}, {1536, 2048, 1.0f, 1.0f}};
    for (auto s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        ShellHarness h;
        Screen::SetSize(s.w, s.h);
        PlayerPrefs::SetInt("LastLevelKey", 12);
        PlayerPrefs::SetInt("CurrentLevelKey", 12);
        h.Launch();
        EXPECT_EQ(h.Get<CanvasScaler>("UI")->matchWidthOrHeight, s.match);
        EXPECT_EQ(h.Get<CanvasScaler>("GameController/CaptureRoot/CaptureCanvas")->matchWidthOrHeight,
                  s.match);
        EXPECT_NEAR(h.Find("GameController/LevelParent")->transform()->localScale().x, s.levelScale, 1e-5f);
        // The level (9 x 16 world units) fits the camera's view width.
        const float viewWidth = 2 * 8.0f * float(s.w) / float(s.h);
        EXPECT_LE(9.0f * s.levelScale, viewWidth + 1e-3f);
        ExpectReachable(h, {"UI/GamePlay/TopBar/BackButton", "UI/GamePlay/TopBar/HintButton",
                            "UI/GamePlay/TopBar/SkipButton"});

        h.gc()->DoWin();
        h.Advance(3.2f);
        ASSERT_TRUE(h.Active("UI/WinPopup"));
        ExpectReachable(h, {"UI/WinPopup/Content/NextButton/Face", "UI/WinPopup/Content/ReplayButton/Face",
                            "UI/WinPopup/Content/HomeButton/Face", "UI/WinPopup/Content/ShareButton/Face"});
        // The shrunk level lies inside its frame.
        Vector3 corners[4];
        h.Get<RectTransform>("UI/WinPopup/Content/Back/Frame")->GetWorldCorners(corners);
        Transform* level = h.Level()->transform();
        const Vector3 half = Vector3::Scale({4.5f, 8.0f, 0}, level->lossyScale());
        const Vector3 c = level->position();
        EXPECT_GE(c.x - half.x, corners[0].x);
        EXPECT_LE(c.x + half.x, corners[2].x);
        EXPECT_GE(c.y - half.y, corners[0].y);
        EXPECT_LE(c.y + half.y, corners[2].y);
        // ... and its frame below the title ribbon.
        Vector3 ribbon[4];
        h.Get<RectTransform>("UI/WinPopup/Content/Ribbon")->GetWorldCorners(ribbon);
        EXPECT_LE(c.y + half.y, ribbon[1].y);
    }
}

} // namespace
} // namespace lq
