// The in-level panel: back, hint and skip, gated by the screen state.
#include "game/GamePlay.h"
#include "game/ShellHarness.h"
#include "gamecore/SectionSettings.h"
#include "level/LevelContent.h"
#include "platform/audio/AudioLog.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "screens/ItemLevel.h"
#include "screens/ListLevel.h"

namespace lq {
namespace {

using test::ShellHarness;
using Strings = std::vector<std::string>;

// Launches straight into the given level. At least ten levels are unlocked, so level 4 runs with a
// last level of 10 and level 40 with 40. The keys must be set before the launch, and the log is
// cleared after it so that tests count only their own events.
void StartOn(ShellHarness& h, int id) {
    PlayerPrefs::SetInt("LastLevelKey", std::max(id, 10));
    PlayerPrefs::SetInt("CurrentLevelKey", id);
    h.Launch();
    h.log.Clear();
}

bool HintHandShown(ShellHarness& h) {
    // Needs a loaded level: after the return to the list there is none, and this would dereference
    // null.
    return h.Level()->transform()->Find("Hint")->gameObject()->activeSelf();
}

// The change happens behind the fade, between 0.45 and 0.55 seconds after the press. Checking on
// both sides of that moment shows that the level is not removed while the player can still see it.
TEST(Hud, BackFadesToTheListCentredOnTheLevel) {
    ShellHarness h;
    StartOn(h, 40);
    h.Click("UI/GamePlay/TopBar/BackButton");
    EXPECT_TRUE(h.FadeShown());
    h.Advance(0.45f);
    EXPECT_EQ(h.ui()->currentState, UIController::State::Play) << "still playing while the screen covers";
    EXPECT_NE(h.Level(), nullptr);
    h.Advance(0.1f);
    EXPECT_EQ(h.Level(), nullptr);
    EXPECT_EQ(h.ui()->currentState, UIController::State::None);
    EXPECT_FALSE(h.Active("UI/GamePlay"));
    EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
    EXPECT_TRUE(h.Active("UI/ListBackground"));
    // The button's own flag is read here because its parent panel is hidden by now.
    EXPECT_TRUE(h.Find("UI/GamePlay/TopBar/HintButton")->activeSelf());
    EXPECT_EQ(h.log.Interstitials(), Strings{"BackButtonClick"});
    h.Advance(1.1f); // the music changes halfway through its cross-fade
    EXPECT_EQ(h.Music(), "list_1");
    // Button 40 sits in the middle of the view.
    Canvas::ForceUpdateCanvases();
    ListLevel* list = h.ui()->listLevel;
    // The list counts from zero, so level 40 is at index 39.
    auto* item = list->listItemLevel[39]->GetComponent<RectTransform>();
    auto* view = list->scrollRect->viewRect();
    EXPECT_NEAR(ShellHarness::ScreenCentre(item).y, ShellHarness::ScreenCentre(view).y, 1.0f);
}

// Levels 3 and 4 are the two sides of the limit. Each gets a fresh harness, so neither the log nor
// the screen state carries over.
TEST(Hud, BackAsksForAnInterstitialOnlyAboveLevelThree) {
    for (int id : {3, 4}) {
        ShellHarness h;
        StartOn(h, id);
        h.Click("UI/GamePlay/TopBar/BackButton");
        h.FinishFade();
        EXPECT_EQ(h.log.Interstitials().size(), id > 3 ? 1u : 0u) << id;
    }
}

TEST(Hud, ButtonsDoNothingOnceTheLevelHasEnded) {
    ShellHarness h;
    StartOn(h, 6);
    h.gc()->DoLose();
    h.Advance(0.2f);
    EXPECT_TRUE(h.Active("UI/GamePlay")) << "the panel is still visible";
    h.Click("UI/GamePlay/TopBar/BackButton");
    h.Click("UI/GamePlay/TopBar/SkipButton");
    // Switched on by hand, so that the press is turned down by the state of the game and not
    // because the button is hidden.
    h.Find("UI/GamePlay/TopBar/HintButton")->SetActive(true);
    h.Click("UI/GamePlay/TopBar/HintButton");
    // Together with the 0.2 seconds above, this leaves enough time for a fade or a reward to show
    // itself, and for the lose popup to open.
    h.Advance(1.4f);
    EXPECT_FALSE(h.FadeShown());
    EXPECT_EQ(h.log.Count("ShowReward"), 0);
    EXPECT_EQ(h.ads().RewardedShown(), 0);
    EXPECT_FALSE(HintHandShown(h));
    EXPECT_TRUE(h.Active("UI/LosePopup"));
}

// The reward arrives between 0.3 and 0.7 seconds after the press. Only then do the hand, the sound
// and the report follow, and the button goes away. The level number in the report has two digits,
// so level 5 is logged as "05".
TEST(Hud, HintVideoShowsTheHintAndReportsIt) {
    ShellHarness h;
    StartOn(h, 5);
    EXPECT_FALSE(HintHandShown(h));
    AudioLog::Clear();
    h.Click("UI/GamePlay/TopBar/HintButton");
    EXPECT_EQ(h.log.Count("ShowReward"), 1);
    h.Advance(0.3f);
    EXPECT_FALSE(HintHandShown(h)) << "nothing before the reward";
    h.Advance(0.4f);
    EXPECT_TRUE(HintHandShown(h));
    EXPECT_FALSE(h.Active("UI/GamePlay/TopBar/HintButton"));
    EXPECT_EQ(h.log.Count("Watch Hint 05"), 1);
    EXPECT_EQ(AudioLog::Count("hint"), 1);
}

TEST(Hud, HintVideoClosedEarlyGivesNothing) {
    ShellHarness h;
    StartOn(h, 5);
    // The outcome applies to the next video, so it has to be set before the press. The 1.5 seconds
    // that follow are more than twice what a completed video needs above, and the button stays for
    // another try.
    h.ads().ScriptNextRewarded(RewardedOutcome::Close);
    h.Click("UI/GamePlay/TopBar/HintButton");
    h.Advance(1.5f);
    EXPECT_FALSE(HintHandShown(h));
    EXPECT_TRUE(h.Active("UI/GamePlay/TopBar/HintButton"));
}

// A skip counts as a win but shows the skip mark in place of the prize. The level stays on screen
// until the popup opens, while the state has already left Play, and the progress moves from 10 to
// 11.
TEST(Hud, SkipVideoWinsTheLevelWithItsSkipEffects) {
    ShellHarness h;
    StartOn(h, 10);
    h.Click("UI/GamePlay/TopBar/SkipButton");
    h.Advance(0.55f);
    EXPECT_EQ(h.ui()->currentState, UIController::State::None);
    ASSERT_NE(h.Level(), nullptr);
    EXPECT_TRUE(h.gc()->currentLevel->isWin);
    EXPECT_TRUE(h.Level()->transform()->Find("SkipMark")->gameObject()->activeSelf());
    EXPECT_FALSE(h.Level()->transform()->Find("Prize")->gameObject()->activeSelf());
    EXPECT_EQ(h.log.Count("Complete 10"), 1);
    h.Advance(1.6f);
    EXPECT_TRUE(h.Active("UI/WinPopup"));
    EXPECT_EQ(SectionSettings::LastLevel(), 11);
    EXPECT_EQ(h.gc()->currentLevelID, 11);
}

TEST(Hud, ASkipRewardForALevelThatEndedMeanwhileIsDropped) {
    ShellHarness h;
    StartOn(h, 10);
    h.Click("UI/GamePlay/TopBar/SkipButton");
    // The loss comes right after the press, before any time passes, so the reward finds a level
    // that is already over. Honouring it would open the win popup and raise the last level to 11.
    h.gc()->currentLevel->BlockLv = true; // the hand lost while the video played
    h.gc()->DoLose();
    h.Advance(2.0f);
    EXPECT_TRUE(h.Active("UI/LosePopup"));
    EXPECT_FALSE(h.Active("UI/WinPopup"));
    EXPECT_EQ(SectionSettings::LastLevel(), 10);
}

TEST(Hud, TheFadeTakesEveryPressWhileItIsShown) {
    ShellHarness h;
    StartOn(h, 4);
    h.Tap("UI/GamePlay/TopBar/BackButton");
    ASSERT_TRUE(h.FadeShown());
    Canvas::ForceUpdateCanvases();
    Vector2 back = ShellHarness::ScreenCentre(h.Get<RectTransform>("UI/GamePlay/TopBar/BackButton"));
    // Asks what lies on top at the centre of the back button. It must be the fade, which is why a
    // press there cannot reach the button.
    Graphic* top = EventSystem::RaycastTopmost(back);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->gameObject(), h.Find("UI/FadeScreen"));
    // A second press during the change reaches nothing.
    h.Tap("UI/GamePlay/TopBar/BackButton");
    h.FinishFade();
    // A second press that got through would have added a second entry.
    EXPECT_EQ(h.log.Interstitials(), Strings{"BackButtonClick"});
    EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
}

// The level just left decides, not the one chosen: going from 4 to 2 asks, while going from 2 to 9
// does not, although 9 is above three.
TEST(Hud, ReturningFromLevelFourAndStartingLevelTwoAsksForAnInterstitial) {
    struct Case {
        int from, to;
        Strings want;
    } const cases[] = {{4, 2, {"LoadLevel"}}, {2, 9, {}}};
    for (auto c : cases) {
        ShellHarness h;
        StartOn(h, c.from);
        h.Click("UI/GamePlay/TopBar/BackButton");
        h.FinishFade();
        // Drops the request already made by the back button on level 4, so that only those made by
        // starting a level are compared.
        h.log.Clear();
        AudioLog::Clear();
        h.Click("UI/ListLevel/Container/ScrollView/Viewport/Content/Level" + std::to_string(c.to));
        EXPECT_EQ(AudioLog::Count("choice"), 1);
        h.Advance(0.55f);
        EXPECT_EQ(h.log.Interstitials(), c.want) << c.from << " -> " << c.to;
        EXPECT_EQ(h.gc()->currentLevelID, c.to);
        EXPECT_TRUE(h.Active("UI/GamePlay"));
        EXPECT_FALSE(h.Active("UI/ListLevel/Container"));
        EXPECT_EQ(h.ui()->currentState, UIController::State::Play);
        h.Advance(2.0f); // the music crosses over from the list's
        // Only the start of the track's name is checked, so any of the play tracks will do.
        EXPECT_TRUE(h.Music().rfind("play_", 0) == 0) << h.Music();
    }
}

} // namespace
} // namespace lq
