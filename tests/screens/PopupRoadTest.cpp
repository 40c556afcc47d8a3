// A level's ending, the result popups, progress and the buttons behind the screen fade.
#include "game/GameController.h"
#include "game/GamePlay.h"
#include "game/ShellHarness.h"
#include "gamecore/SectionSettings.h"
#include "level/LevelContent.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/WinPopup.h"
#include "services/Bridge.h"
#include "services/ShowAds.h"

namespace lq {
namespace {

using test::ShellHarness;
using Strings = std::vector<std::string>;

// Launch straight into level `id` with `last` unlocked.
void StartOn(ShellHarness& h, int id, int last) {
    // Both keys are written before Launch, because the launch picks its level from them; the
    // assertion below confirms that it did. The log is cleared last, so whatever the launch itself
    // logged cannot count towards a test's expectations.
    PlayerPrefs::SetInt("LastLevelKey", last);
    PlayerPrefs::SetInt("CurrentLevelKey", id);
    h.Launch();
    ASSERT_EQ(h.gc()->currentLevelID, id);
    h.log.Clear();
}

// The 1.6 seconds are the one-second ending plus the half second before the popup, so callers
// continue about 0.1 seconds after it opened. A failed ASSERT here returns only from this helper,
// not from the calling test.
void WinAndOpenPopup(ShellHarness& h) {
    h.gc()->DoWin();
    h.Advance(1.6f);
    ASSERT_TRUE(h.Active("UI/WinPopup"));
}

void LoseAndOpenPopup(ShellHarness& h) {
    h.gc()->DoLose();
    h.Advance(1.6f);
    ASSERT_TRUE(h.Active("UI/LosePopup"));
}

// The clock stops just before and just after each deadline: 0.95 and 1.05 seconds around the
// interstitial, then 1.45 and 1.55 around the popup. A delay that drifts by more than 0.05 seconds
// either way therefore fails.
TEST(PopupRoad, WinEndsOneSecondThenInterstitialThenPopupHalfASecondLater) {
    ShellHarness h;
    StartOn(h, 12, 12);
    h.gc()->DoWin();
    EXPECT_EQ(h.ui()->currentState, UIController::State::None);
    EXPECT_FALSE(h.Active("UI/GamePlay/TopBar/HintButton"));
    EXPECT_TRUE(h.gc()->currentLevel->isWin);
    // The completed level is reported by DoWin itself, before any time has passed, so leaving
    // during the ending cannot lose the report.
    EXPECT_EQ(h.log.Count("Complete 12"), 1);
    h.Advance(0.95f);
    EXPECT_TRUE(h.log.Interstitials().empty());
    h.Advance(0.1f);
    EXPECT_EQ(h.log.Interstitials(), Strings{"ShowWinPopup"});
    h.Advance(0.4f);
    EXPECT_TRUE(h.Active("UI/GamePlay")) << "the panel stays for the half second";
    EXPECT_FALSE(h.Active("UI/WinPopup"));
    h.Advance(0.1f);
    EXPECT_FALSE(h.Active("UI/GamePlay"));
    EXPECT_TRUE(h.Active("UI/WinPopup"));
}

// The level played (12) and the highest unlocked level (20) differ on purpose: a loss that wrote
// one over the other, or moved either on, would show in the last three checks.
TEST(PopupRoad, LoseHasTheSameTimingAndChangesNoProgress) {
    ShellHarness h;
    StartOn(h, 12, 20);
    h.gc()->DoLose();
    EXPECT_EQ(h.log.Count("Fail 12"), 1);
    h.Advance(1.05f);
    EXPECT_EQ(h.log.Interstitials(), Strings{"ShowLosePopup"});
    h.Advance(0.4f);
    EXPECT_FALSE(h.Active("UI/LosePopup"));
    h.Advance(0.1f);
    EXPECT_TRUE(h.Active("UI/LosePopup"));
    EXPECT_FALSE(h.Active("UI/GamePlay"));
    EXPECT_EQ(h.gc()->currentLevelID, 12);
    EXPECT_EQ(SectionSettings::LastLevel(), 20);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 12);
}

// Levels 3 and 4 sit on either side of the limit, and both endings are tried on each. Every round
// gets its own harness, so the number of interstitials is that of a single ending.
TEST(PopupRoad, NoInterstitialAfterTheEndingUpToLevelThree) {
    for (int id : {3, 4}) {
        for (bool win : {true, false}) {
            ShellHarness h;
            StartOn(h, id, id);
            if (win)
                h.gc()->DoWin();
            else
                h.gc()->DoLose();
            h.Advance(1.6f);
            EXPECT_EQ(h.log.Interstitials().size(), id > 3 ? 1u : 0u) << id << (win ? " win" : " lose");
        }
    }
}

// No button is pressed here, so progress has to move with the opening of the popup alone. Level 7
// with 12 unlocked gives 8 as the current level and leaves the last level at 12: the unlocked
// level may grow but must not fall back.
TEST(PopupRoad, WinPopupOpeningRecordsProgress) {
    struct Case {
        int id, last;
        int wantId, wantLast, wantCurrent;
    } const cases[] = {
        {12, 12, 13, 13, 13}, // the frontier unlocks the next level
        {7, 12, 8, 12, 8},    // an older level only moves the next launch
        {79, 79, 80, 80, 80},
        {80, 80, 80, 80, 80}, // capped at the last level
    };
    for (auto c : cases) {
        ShellHarness h;
        StartOn(h, c.id, c.last);
        WinAndOpenPopup(h);
        EXPECT_EQ(h.gc()->currentLevelID, c.wantId) << c.id;
        EXPECT_EQ(SectionSettings::LastLevel(), c.wantLast) << c.id;
        EXPECT_EQ(SectionSettings::CurrentLevel(), c.wantCurrent) << c.id;
    }
}

// With the popup opening at 1.5 seconds, the stops below fall about 0.05, 0.6, 1.1 and 1.6 seconds
// after it. The first sees the state before anything has moved, the second the arrived level, the
// third the awake button and the fourth its idle animation.
TEST(PopupRoad, WinPopupShowsItselfAndShrinksTheLevelIntoItsFrame) {
    ShellHarness h;
    StartOn(h, 8, 8);
    h.gc()->DoWin();
    h.Advance(1.55f);
    EXPECT_EQ(h.log.Count("ShowCrossAds"), 0) << "the promotion slot waits a quarter second";
    auto* popup = h.ui()->winPopup.get();
    const auto& titles = popup->tittleRandoms;
    const std::string title = popup->tittleText->text;
    EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title;
    EXPECT_EQ(popup->nextSkeleton->AnimationName(), "off");
    EXPECT_FALSE(popup->buttonNext->IsInteractable());
    h.Advance(0.55f);
    EXPECT_FLOAT_EQ(popup->container->alpha, 1.0f);
    EXPECT_EQ(h.log.Count("ShowCrossAds"), 1);
    GameObject* level = h.Level();
    ASSERT_NE(level, nullptr);
    EXPECT_NEAR(level->transform()->localScale().x, 0.625f, 1e-4f);
    Vector3 frame = h.Find("UI/WinPopup/Content/RootShowLevel")->transform()->position();
    EXPECT_NEAR(level->transform()->position().x, frame.x, 1e-3f);
    EXPECT_NEAR(level->transform()->position().y, frame.y, 1e-3f);
    for (auto& fx : popup->fxWin)
        EXPECT_TRUE(fx->activeSelf()) << "effects start when the level arrives";
    h.Advance(0.5f);
    for (auto& b : popup->listButton)
        EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_TRUE(popup->buttonNext->IsInteractable()) << "next wakes one second after opening";
    // Being pressable and being animated are separate steps: at 1.1 seconds the button already
    // takes presses while its skeleton still rests on "off", and only the next stop finds it in
    // "idle".
    EXPECT_EQ(popup->nextSkeleton->AnimationName(), "off");
    h.Advance(0.5f);
    EXPECT_EQ(popup->nextSkeleton->AnimationName(), "idle");
}

TEST(PopupRoad, WinningLevelFiveAsksForARatingHalfASecondAfterThePopup) {
    ShellHarness h;
    StartOn(h, 5, 5);
    h.gc()->DoWin();
    h.Advance(1.5f + 0.45f);
    EXPECT_FALSE(h.Active("UI/Overlay/RatePopup"));
    h.Advance(0.1f);
    EXPECT_TRUE(h.Active("UI/Overlay/RatePopup"));
    EXPECT_TRUE(h.Active("UI/Overlay/PanelPopup")) << "the dimming panel comes with it";
    h.Advance(0.6f);
    h.Click("UI/Overlay/RatePopup/Panel/CloseButton");
    h.Advance(0.3f);
    EXPECT_FALSE(h.Active("UI/Overlay/RatePopup"));
    EXPECT_FALSE(h.Active("UI/Overlay/PanelPopup"));
}

// The set must reach exactly six, so both a title that is never drawn and an unexpected seventh
// one fail. If the six were equally likely, the chance of missing one in 200 openings would be
// below one in a trillion, so the random draw does not make this test flaky.
TEST(PopupRoad, EverySixTitlesShowsUpOverManyOpenings) {
    ShellHarness h;
    StartOn(h, 30, 30);
    WinAndOpenPopup(h);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        h.ui()->winPopup->OnClose();
        h.ui()->winPopup->OnOpen();
        seen.insert(h.ui()->winPopup->tittleText->text);
    }
    EXPECT_EQ(seen.size(), 6u);
}

// The first press lands 0.05 seconds after opening and the second about 1.15 seconds after, on
// either side of the one-second wait. The check at 0.65 seconds shows that the early press is
// dropped rather than kept until the button wakes.
TEST(PopupRoad, WinPopupNextIsDeafForTheFirstSecond) {
    ShellHarness h;
    StartOn(h, 8, 8);
    h.gc()->DoWin();
    h.Advance(1.55f);
    h.Tap("UI/WinPopup/Content/NextButton/Face");
    h.Advance(0.6f);
    EXPECT_TRUE(h.Active("UI/WinPopup")) << "the press before the button woke did nothing";
    EXPECT_FALSE(h.FadeShown());
    h.Advance(0.5f);
    h.Tap("UI/WinPopup/Content/NextButton/Face");
    EXPECT_TRUE(h.FadeShown());
    h.FinishFade();
    EXPECT_EQ(h.gc()->currentLevelID, 9);
    EXPECT_TRUE(h.Active("UI/GamePlay"));
}

// Which level a popup button leads to and which interstitial it asks for.
struct ButtonCase {
    bool win;
    // The level played and the highest one unlocked when the game launches.
    int id, last;
    // The object's name under the popup's Content; the press goes to its Face child.
    const char* button;
    int wantLevel;         // 0: the list
    Strings interstitials; // asked for behind the fade
};

// The limit applies to the level current once the button has acted. Winning 3 has already advanced
// to 4, so Next and Home ask for an interstitial, while Replay goes back to 3 and does not. The
// replays of 79 and 80 belong together: after either win the current level is 80, yet one must
// return to 79 and the other stay on 80, so Replay cannot simply subtract one.
TEST(PopupRoad, PopupButtonsLoadTheRightLevelAndAskForTheRightInterstitial) {
    const ButtonCase cases[] = {
        {true, 8, 8, "NextButton", 9, {"NextButtonClick"}},
        {true, 3, 3, "NextButton", 4, {"NextButtonClick"}},
        {true, 2, 2, "NextButton", 3, {}},
        {true, 12, 12, "ReplayButton", 12, {"NextButtonClick"}},
        {true, 3, 3, "ReplayButton", 3, {}},
        {true, 79, 79, "ReplayButton", 79, {"NextButtonClick"}},
        {true, 80, 80, "ReplayButton", 80, {"NextButtonClick"}},
        {true, 79, 79, "NextButton", 80, {"NextButtonClick"}},
        {true, 80, 80, "NextButton", 0, {}},
        {true, 3, 3, "HomeButton", 0, {"BackToMainMenu"}}, // checked after the advance to 4
        {true, 2, 2, "HomeButton", 0, {}},
        {false, 12, 12, "ReplayButton", 12, {"NextButtonClick"}},
        {false, 3, 3, "ReplayButton", 3, {}},
        {false, 3, 3, "HomeButton", 0, {}},
        {false, 4, 4, "HomeButton", 0, {"BackToMainMenu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.win ? "win " : "lose ") + std::to_string(c.id) + " " + c.button);
        ShellHarness h;
        StartOn(h, c.id, c.last);
        if (c.win)
            WinAndOpenPopup(h);
        else
            LoseAndOpenPopup(h);
        // The second lets Next wake up, and clearing the log afterwards drops the interstitial of
        // the ending, leaving just what the button asks for.
        h.Advance(1.0f);
        h.log.Clear();
        const std::string popup = c.win ? "WinPopup" : "LosePopup";
        h.Tap("UI/" + popup + "/Content/" + c.button + "/Face");
        ASSERT_TRUE(h.FadeShown());
        h.FinishFade();
        EXPECT_EQ(h.log.Interstitials(), c.interstitials);
        EXPECT_FALSE(h.Active("UI/" + popup));
        if (c.wantLevel) {
            ASSERT_NE(h.Level(), nullptr);
            EXPECT_EQ(h.gc()->currentLevelID, c.wantLevel);
            EXPECT_TRUE(h.Active("UI/GamePlay"));
            EXPECT_EQ(h.ui()->currentState, UIController::State::Play);
            // The popup shrank the finished level to 0.625, so a scale of 1 tells a newly created
            // level from the old one being used again.
            EXPECT_NEAR(h.Level()->transform()->localScale().x, 1.0f, 1e-5f) << "a fresh instance";
        } else {
            EXPECT_EQ(h.Level(), nullptr);
            EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
            EXPECT_EQ(h.ui()->currentState, UIController::State::None);
            h.Advance(1.1f); // the music changes halfway through its cross-fade
            EXPECT_EQ(h.Music(), "list_1");
        }
    }
}

// The current level is back at 1 while the list still stands at level 80, so the list must not be
// centred on the current level after the reset. The last level stays at 80, which keeps everything
// unlocked.
TEST(PopupRoad, NextAfterTheLastLevelReturnsToTheListCentredOnItAndStartsOver) {
    ShellHarness h;
    StartOn(h, 80, 80);
    WinAndOpenPopup(h);
    h.Advance(1.0f);
    h.Click("UI/WinPopup/Content/NextButton/Face");
    h.FinishFade();
    EXPECT_EQ(h.gc()->currentLevelID, 1);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
    EXPECT_EQ(SectionSettings::LastLevel(), 80);
    EXPECT_NEAR(h.ui()->listLevel->scrollRect->normalizedPosition().y, 0.0f, 1e-4f) << "level 80 centred";
}

TEST(PopupRoad, LeavingThePopupCleansItUp) {
    ShellHarness h;
    StartOn(h, 8, 8);
    WinAndOpenPopup(h);
    // Sharing switches the capture canvas on, which gives the final check that it is off something
    // to prove.
    h.Click("UI/WinPopup/Content/ShareButton/Face");
    EXPECT_TRUE(h.Find("GameController/CaptureRoot/CaptureCanvas")->activeSelf());
    h.Advance(1.0f);
    h.Click("UI/WinPopup/Content/HomeButton/Face");
    h.FinishFade();
    WinPopup* popup = h.ui()->winPopup;
    // Opening raises the alpha, grows the buttons and starts the effects, so leaving has to put
    // all three back for the next opening to start from the same state.
    EXPECT_FLOAT_EQ(popup->container->alpha, 0.0f);
    for (auto& b : popup->listButton)
        EXPECT_EQ(b->transform()->localScale().x, 0.0f);
    for (auto& fx : popup->fxWin)
        EXPECT_FALSE(fx->activeSelf());
    EXPECT_FALSE(h.Find("GameController/CaptureRoot/CaptureCanvas")->activeSelf());
}

// The stops match those of the win popup: 0.05, 0.6 and 1.1 seconds after opening. OnClose is
// called directly, and the figure must switch to "out" within that call, with no frame in between.
TEST(PopupRoad, LosePopupPlaysItsFigureAndWakesSkipAfterOneSecond) {
    ShellHarness h;
    StartOn(h, 12, 12);
    h.gc()->DoLose();
    h.Advance(1.55f);
    LosePopup* popup = h.ui()->losePopup;
    const auto& titles = popup->tittleRandoms;
    EXPECT_NE(std::find(titles.begin(), titles.end(), popup->tittleText->text), titles.end());
    EXPECT_FALSE(popup->buttonNext->IsInteractable());
    h.Advance(0.55f);
    EXPECT_EQ(popup->oopsSkeleton->AnimationName(), "in");
    EXPECT_FALSE(popup->oopsSkeleton->loop);
    EXPECT_NEAR(h.Level()->transform()->localScale().y, 0.625f, 1e-4f);
    h.Advance(0.5f);
    EXPECT_TRUE(popup->buttonNext->IsInteractable());
    popup->OnClose();
    EXPECT_EQ(popup->oopsSkeleton->AnimationName(), "out");
}

// Losing leaves progress alone, so here the reward has to make the advance. A skip from 2 leads to
// 3, still within the limit, and asks for no interstitial; one from 80 has no next level, so it
// opens the list and sets the current level to 1.
TEST(PopupRoad, RewardedSkipFromTheLosePopupAdvancesLikeAWin) {
    struct Case {
        int id, last;
        int wantLevel, wantLast, wantCurrent; // wantLevel 0: the list
        Strings interstitials;
    } const cases[] = {
        {12, 12, 13, 13, 13, {"NextButtonClick"}},
        {2, 2, 3, 3, 3, {}},
        {7, 12, 8, 12, 8, {"NextButtonClick"}},
        {79, 79, 80, 80, 80, {"NextButtonClick"}},
        {80, 80, 0, 80, 1, {}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.id);
        ShellHarness h;
        StartOn(h, c.id, c.last);
        LoseAndOpenPopup(h);
        h.Advance(1.0f);
        h.log.Clear();
        const int shown = h.ads().RewardedShown();
        h.Tap("UI/LosePopup/Content/NextButton/Face");
        EXPECT_EQ(h.ads().RewardedShown(), shown + 1);
        EXPECT_EQ(SectionSettings::CurrentLevel(), c.id) << "nothing before the reward";
        h.Advance(0.6f); // the video
        h.FinishFade();
        EXPECT_EQ(SectionSettings::LastLevel(), c.wantLast);
        EXPECT_EQ(SectionSettings::CurrentLevel(), c.wantCurrent);
        EXPECT_EQ(h.log.Interstitials(), c.interstitials);
        // LevelText builds the number as the log writes it. A differently formatted number would
        // match nothing, and this check for zero would then pass without testing anything.
        EXPECT_EQ(h.log.Count("Complete " + Bridge::LevelText(c.id)), 0)
            << "a skip reports no completed level";
        EXPECT_FALSE(h.Active("UI/LosePopup"));
        if (c.wantLevel) {
            EXPECT_EQ(h.gc()->currentLevelID, c.wantLevel);
            EXPECT_TRUE(h.Active("UI/GamePlay"));
        } else {
            EXPECT_EQ(h.Level(), nullptr);
            EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
            EXPECT_NEAR(h.ui()->listLevel->scrollRect->normalizedPosition().y, 0.0f, 1e-4f);
        }
    }
}

TEST(PopupRoad, SkipWithoutARewardChangesNothing) {
    ShellHarness h;
    StartOn(h, 12, 12);
    LoseAndOpenPopup(h);
    h.Advance(1.0f);
    // The outcome is scripted before each press, as it applies to the next rewarded video only.
    // The popup stays open after the closed video, so the same run can go on to the failing one.
    h.ads().ScriptNextRewarded(RewardedOutcome::Close);
    h.Click("UI/LosePopup/Content/NextButton/Face");
    h.Advance(2.0f);
    EXPECT_TRUE(h.Active("UI/LosePopup"));
    EXPECT_EQ(SectionSettings::LastLevel(), 12);
    EXPECT_EQ(h.gc()->currentLevelID, 12);
    h.ads().ScriptNextRewarded(RewardedOutcome::Fail);
    h.Click("UI/LosePopup/Content/NextButton/Face");
    h.Advance(1.0f);
    EXPECT_TRUE(h.Active("UI/LosePopup"));
    EXPECT_EQ(SectionSettings::CurrentLevel(), 12);
}

TEST(PopupRoad, ARewardReportedTwiceSkipsOnlyOneLevel) {
    ShellHarness h;
    StartOn(h, 12, 12);
    LoseAndOpenPopup(h);
    h.Advance(1.0f);
    // The network may deliver one reward twice: both runs come through the same request.
    h.Click("UI/LosePopup/Content/NextButton/Face");
    h.Advance(0.6f);
    // The video has already delivered its reward by now, so this is the second delivery, and it
    // comes before the fade is finished. If it were acted on, the level would move from 13 to 14;
    // the extra second after the fade gives a late advance time to show.
    ShowAds::Instance()->onSuccessEvent->Invoke();
    h.FinishFade();
    h.Advance(1.0f);
    EXPECT_EQ(h.gc()->currentLevelID, 13);
    EXPECT_EQ(SectionSettings::LastLevel(), 13);
}

} // namespace
} // namespace lq
