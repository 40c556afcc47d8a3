// Launch, level loading and the level's road to its popup, on the real main scene.
#include "game/GamePlay.h"
#include "game/ShellHarness.h"
#include "gamecore/SectionSettings.h"
#include "level/LevelContent.h"
#include "platform/core/Time.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/ItemLevel.h"
#include "screens/ListLevel.h"
#include "screens/LosePopup.h"
#include "screens/WinPopup.h"

namespace lq {
namespace {

using test::ShellHarness;

TEST(Launch, FreshInstallOpensLevelOneWithPlayMusicAndTheHintShown) {
    ShellHarness h;
    h.Launch();
    // A fatal check inside Launch() ends only Launch(), not the test, so this one stops the test
    // before gc() is dereferenced below.
    ASSERT_NE(h.gc(), nullptr);
    EXPECT_EQ(h.gc()->currentLevelID, 1);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    ASSERT_NE(h.Level(), nullptr);
    EXPECT_EQ(h.gc()->currentLevelInstance.get(), h.Level());
    EXPECT_EQ(h.ui()->currentState, UIController::State::Play);
    EXPECT_TRUE(h.Active("UI/GamePlay"));
    EXPECT_FALSE(h.Active("UI/ListLevel/Container"));
    EXPECT_FALSE(h.Active("UI/ListBackground"));
    EXPECT_EQ(h.Get<Text>("UI/GamePlay/TopBar/LevelName")->text, "LEVEL 1");
    // rfind with start position 0 can match only at index 0, so this is a prefix test: "play_2"
    // would pass and "list_1" would not.
    EXPECT_TRUE(h.Music().rfind("play_", 0) == 0) << h.Music();
    // Levels 1 and 2 show their hint at once and never sell one.
    EXPECT_FALSE(h.Active("UI/GamePlay/TopBar/HintButton"));
    // Find reaches children whether they are active or not, so the hint's own activeSelf has to be
    // read; finding it proves nothing about its being shown.
    EXPECT_TRUE(h.Level()->transform()->Find("Hint")->gameObject()->activeSelf());
    EXPECT_TRUE(h.log.Interstitials().empty()) << "no advertisement at launch";
    // Only error lines that mention a .json file fail the test; other errors in the log are let
    // through.
    for (auto& e : h.log.Errors())
        EXPECT_EQ(e.find(".json"), std::string::npos) << e;
}

TEST(Launch, StoredLastLevelOpensTheListCentredOnIt) {
    ShellHarness h;
    // The harness constructor opens a fresh memory store, so stored values have to be written
    // after it and before Launch(), which reads them.
    PlayerPrefs::SetInt("CurrentLevelKey", 80);
    PlayerPrefs::SetInt("LastLevelKey", 80);
    h.Launch();
    EXPECT_EQ(h.gc()->currentLevelID, 80);
    EXPECT_EQ(h.Level(), nullptr);
    EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
    EXPECT_TRUE(h.Active("UI/ListBackground"));
    EXPECT_FALSE(h.Active("UI/GamePlay"));
    EXPECT_EQ(h.ui()->currentState, UIController::State::None);
    EXPECT_EQ(h.Music(), "list_1");
    ListLevel* list = h.ui()->listLevel;
    ASSERT_EQ(list->listItemLevel.size(), 80u);
    // Button 80 sits in the last row: the clamp stops the content at its bottom edge.
    EXPECT_NEAR(list->scrollRect->normalizedPosition().y, 0.0f, 1e-4f);
}

TEST(Launch, StoredLevelBeforeTheLastLoadsItDirectly) {
    ShellHarness h;
    // 79 is the highest level that still opens directly; the same key at 80 leads to the list, as
    // the test above shows.
    PlayerPrefs::SetInt("CurrentLevelKey", 79);
    h.Launch();
    EXPECT_EQ(h.gc()->currentLevelID, 79);
    EXPECT_TRUE(h.gc()->playBeforeLastLevel);
    EXPECT_TRUE(h.Active("UI/GamePlay"));
    EXPECT_TRUE(h.Active("UI/GamePlay/TopBar/HintButton"));
}

TEST(Launch, UnlockAllStoresTheLastLevelAndOpensTheList) {
    ShellHarness h;
    // The variant text includes the main scene and overrides one field. The harness remembers it,
    // so the Restart() below, which passes no text, builds the same unlocked scene again.
    h.Launch(R"({"prefab": "scene/main", "overrides": {"GameController": {"components": [
                   {"type": "GameController", "unlockAllLevel": true}]}}})");
    EXPECT_EQ(SectionSettings::LastLevel(), 80);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 80);
    EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
    // Overwriting the stored level with 12 makes the last check meaningful: 80 after the restart
    // can then only come from the second launch storing it, since Restart() keeps the store.
    PlayerPrefs::SetInt("CurrentLevelKey", 12);
    h.Restart();
    EXPECT_EQ(SectionSettings::CurrentLevel(), 80) << "every launch stores it again";
}

TEST(Launch, CaptureCopyIsPosedAsWonUnderTheFarCaptureParent) {
    ShellHarness h;
    h.Launch();
    GameObject* copy = h.gc()->currentLevelInstanceForCapture;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, h.Level());
    EXPECT_EQ(copy->transform()->parent(), h.Find("GameController/CaptureRoot/CaptureParent")->transform());
    // The capture parent stands far to the side of the played level, so the posed copy is well
    // away from it.
    EXPECT_GT(copy->transform()->position().x, 900.0f);
    auto* lc = copy->GetComponent<LevelContent>();
    ASSERT_NE(lc, nullptr);
    EXPECT_TRUE(lc->BlockLv);
    EXPECT_TRUE(copy->transform()->Find("WinPose")->gameObject()->activeSelf());
    EXPECT_FALSE(copy->transform()->Find("stt")->gameObject()->activeSelf());
    // The played instance is still at its starting pose.
    EXPECT_FALSE(h.gc()->currentLevel->BlockLv);
    // Both instances come from one template, so the differing WinPose states show that posing the
    // copy touched only the copy.
    EXPECT_FALSE(h.Level()->transform()->Find("WinPose")->gameObject()->activeSelf());
}

TEST(Launch, LoadingReplacesBothInstancesAndFreesTheOldOnes) {
    ShellHarness h;
    h.Launch();
    // A Ref turns false once its object is gone. A raw pointer would dangle here and could not be
    // tested.
    Ref<GameObject> oldLevel = h.Level();
    Ref<GameObject> oldCopy = h.gc()->currentLevelInstanceForCapture;
    h.gc()->LoadLevel(3);
    // A destroyed object can remain under its parent while it is being destroyed, which is why
    // Level() skips such children. This frame lets both old instances go before the child counts
    // are read.
    h.Frame();
    EXPECT_FALSE(oldLevel);
    EXPECT_FALSE(oldCopy);
    EXPECT_EQ(h.Find("GameController/LevelParent")->transform()->childCount(), 1);
    EXPECT_EQ(h.Find("GameController/CaptureRoot/CaptureParent")->transform()->childCount(), 1);
    EXPECT_EQ(h.gc()->currentLevelID, 3);
    EXPECT_TRUE(h.Active("UI/GamePlay/TopBar/HintButton")) << "level 3 sells its hint";
    EXPECT_EQ(h.Get<Text>("UI/GamePlay/TopBar/LevelName")->text, "LEVEL 3");
}

TEST(Launch, PlayBeforeLastLevelIsSetOnlyForLevel79) {
    ShellHarness h;
    h.Launch();
    // The order matters: 79 after 78 shows the flag being set, and 80 after 79 shows it being
    // cleared again and not merely left false.
    for (int id : {1, 78, 79, 80}) {
        h.gc()->LoadLevel(id);
        EXPECT_EQ(h.gc()->playBeforeLastLevel, id == 79) << id;
    }
}

TEST(Launch, MissingTemplateIsRefusedWithALineAndTheListOpens) {
    ShellHarness h;
    h.RemoveLevel(7);
    PlayerPrefs::SetInt("CurrentLevelKey", 7);
    // The two stored values differ from each other and from a fresh install, so the checks at the
    // end would notice either one being reset or copied over the other.
    PlayerPrefs::SetInt("LastLevelKey", 9);
    h.Launch();
    EXPECT_TRUE(h.log.AnyError("Level 7")) << "the line names the level";
    EXPECT_EQ(h.Level(), nullptr);
    EXPECT_TRUE(h.Active("UI/ListLevel/Container"));
    EXPECT_FALSE(h.Active("UI/GamePlay"));
    EXPECT_EQ(h.ui()->currentState, UIController::State::None);
    // The screens are checked straight after the first frame, but the music only after 66 more
    // frames (1.1 s).
    h.Advance(1.1f);
    EXPECT_EQ(h.Music(), "list_1");
    EXPECT_EQ(SectionSettings::LastLevel(), 9) << "nothing stored is lost";
    EXPECT_EQ(SectionSettings::CurrentLevel(), 7);
}

TEST(Launch, BrokenTemplateFromTheListIsRefusedAndTheListStays) {
    ShellHarness h;
    // The two templates fail for different reasons: level 4 names an unknown component type, while
    // level 5 parses but carries no LevelContent.
    h.SetLevel(4, R"({"name": "Broken", "components": [{"type": "NoSuchComponent"}]})");
    h.SetLevel(5, R"({"name": "NoContent", "children": [{"name": "target"}]})");
    PlayerPrefs::SetInt("CurrentLevelKey", 80);
    PlayerPrefs::SetInt("LastLevelKey", 80);
    h.Launch();
    for (int id : {4, 5}) {
        // Emptying the log first means that a line left from the launch or from the previous round
        // cannot satisfy AnyError.
        h.log.Clear();
        // Tiles are stored from index 0 and levels count from 1, so level 4 is tile 3.
        h.ui()->listLevel->listItemLevel[size_t(id - 1)]->OnLevelButtonClick();
        // A screen change takes one second and runs its callback at full cover, so after 1.1 s the
        // refusal has happened and the fade must be gone.
        h.Advance(1.1f);
        EXPECT_TRUE(h.log.AnyError("Level " + std::to_string(id))) << id;
        EXPECT_EQ(h.Level(), nullptr) << id;
        EXPECT_TRUE(h.Active("UI/ListLevel/Container")) << id;
        EXPECT_FALSE(h.Active("UI/GamePlay")) << id;
        EXPECT_FALSE(h.FadeShown());
    }
}

TEST(Launch, DestroyingWithNothingLoadedIsHarmless) {
    ShellHarness h;
    PlayerPrefs::SetInt("CurrentLevelKey", 80);
    h.Launch();
    h.gc()->DestroyLevel();
    // Loading a level afterwards shows that the empty destroy left the controller in a usable
    // state.
    h.gc()->LoadLevel(2);
    EXPECT_NE(h.Level(), nullptr);
}

} // namespace
} // namespace lq
