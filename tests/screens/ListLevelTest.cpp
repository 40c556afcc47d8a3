// The level list: looks, culling, centring, the settings group and the sound switch.
#include "screens/ListLevel.h"

#include <algorithm>
#include <cmath>

#include "game/GameController.h"
#include "game/ShellHarness.h"
#include "gamecore/SectionSettings.h"
#include "platform/audio/AudioLog.h"
#include "platform/render/Sprite.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "screens/ItemLevel.h"

namespace lq {
namespace {

using test::ShellHarness;

enum class Look { Passed, Frontier, Locked };

// Checks the icons in a fixed order and falls back to Locked, so an item with no icon at all also
// reads as Locked. ExpectLook therefore counts the active icons as well.
Look LookOf(ItemLevel* item) {
    if (item->iconPassed->activeSelf()) return Look::Passed;
    if (item->iconProcessing->activeSelf()) return Look::Frontier;
    return Look::Locked;
}

void ExpectLook(ItemLevel* item, Look want) {
    // Adds the button's number to failures, which the loops over many items would otherwise leave
    // unclear.
    SCOPED_TRACE("button " + std::to_string(item->ID));
    EXPECT_EQ(LookOf(item), want);
    const int icons =
        item->iconPassed->activeSelf() + item->iconProcessing->activeSelf() + item->iconLocked->activeSelf();
    // The three flags add up as 0 or 1 each, so the sum catches both a missing icon and two shown
    // at once.
    EXPECT_EQ(icons, 1);
    EXPECT_TRUE(item->button->enabled()) << "a locked button still takes a tap";
    EXPECT_TRUE(item->idText->gameObject()->activeSelf()) << "every button shows its number";
    const auto& want_bg = want == Look::Passed     ? item->bgImagePass
                          : want == Look::Frontier ? item->bgImageProcessing
                                                   : item->bgImageLock;
    EXPECT_EQ(item->bgImage->sprite, want_bg);
}

class List : public ::testing::Test {
  protected:
    // Stores the progress before launching, so the game starts up with it. `last` is the furthest
    // level reached and `current` the one to centre on. For a current level other than 80 the list
    // is opened again and given a frame to settle on that level.
    void Open(int last, int current = 80) {
        PlayerPrefs::SetInt("LastLevelKey", last);
        PlayerPrefs::SetInt("CurrentLevelKey", current);
        h.Launch();
        list = h.ui()->listLevel;
        if (current != 80) {
            list->OnOpen(false);
            h.Frame();
        }
    }
    // Level numbers start at 1 and the list at 0. There is no range check, so `id` must lie within
    // 1 to 80.
    ItemLevel* Item(int id) { return list->listItemLevel[size_t(id - 1)]; }
    // Forces the layout first, since a position read straight after a scroll could still be the
    // old one.
    float ScreenY(RectTransform* rt) {
        Canvas::ForceUpdateCanvases();
        return ShellHarness::ScreenCentre(rt).y;
    }
    ShellHarness h;
    ListLevel* list = nullptr;
};

// With 5 as the last level, 1 to 4 are passed, 5 is the frontier and 6 to 80 are locked. Content
// order is checked as well as the list, because the layout follows the children.
TEST_F(List, EightyButtonsInLevelOrderWithTheirLooks) {
    Open(5);
    ASSERT_EQ(list->listItemLevel.size(), 80u);
    Transform* content = list->levelUIContainer->transform();
    ASSERT_EQ(content->childCount(), 80);
    for (int id = 1; id <= 80; ++id) {
        EXPECT_EQ(content->GetChild(id - 1)->gameObject()->GetComponent<ItemLevel>(), Item(id));
        EXPECT_EQ(Item(id)->ID, id);
        EXPECT_EQ(Item(id)->idText->text, std::to_string(id));
    }
    EXPECT_FLOAT_EQ(list->height, 200.0f);
    for (int id = 1; id <= 4; ++id)
        ExpectLook(Item(id), Look::Passed);
    ExpectLook(Item(5), Look::Frontier);
    for (int id = 6; id <= 80; ++id)
        ExpectLook(Item(id), Look::Locked);
    EXPECT_FALSE(list->itemLevelTemplate->activeSelf()) << "the template stays hidden";
}

TEST_F(List, LastButtonIsTheFrontierOnlyWhileTheLevelBeforeItIsPlayed) {
    Open(80);
    ExpectLook(Item(80), Look::Passed);
    // The stored progress stays at 80 throughout, so only the loaded level can tell the two looks
    // apart. The look is refreshed by the explicit update after each load.
    h.gc()->LoadLevel(79);
    list->UpdateCurrentLevel(80);
    ExpectLook(Item(80), Look::Frontier);
    h.gc()->LoadLevel(80);
    list->UpdateCurrentLevel(80);
    ExpectLook(Item(80), Look::Passed);
    list->UpdateCurrentLevel(0); // matches no button
}

TEST_F(List, ALockedButtonShakesAndOpensNothing) {
    Open(5);
    h.Frames(2);
    // Level 80 is locked here but still in view, because Open leaves the current level at 80.
    Transform* tile = Item(80)->transform();
    h.Tap("UI/ListLevel/Container/ScrollView/Viewport/Content/Level80");
    h.Frames(2);
    EXPECT_FALSE(h.FadeShown());
    EXPECT_EQ(h.Level(), nullptr);
    float most = 0;
    for (int i = 0; i < 30; ++i) {
        // Euler angles may come back as 0 to 360, so those above 180 are turned negative before
        // taking the size: 350 counts as a tilt of 10, not 350.
        most = std::max(most, std::fabs(tile->localEulerAngles().z > 180 ? tile->localEulerAngles().z - 360
                                                                         : tile->localEulerAngles().z));
        h.Frame();
    }
    EXPECT_GT(most, 4.0f) << "the tile shook";
    // Checked after 30 frames, by which time the shake must have ended without leaving a tilt
    // behind.
    EXPECT_NEAR(tile->localEulerAngles().z, 0.0f, 1e-3f) << "and came back upright";
    h.Tap("UI/ListLevel/Container/ScrollView/Viewport/Content/Level80");
    h.Advance(1.0f);
    EXPECT_EQ(h.Level(), nullptr) << "a second tap only shakes again";
}

TEST_F(List, UnlockedButtonStartsItsLevelThroughThePointer) {
    Open(80);
    // Level 80 is in view (centred at launch); tap it as a player would.
    h.Tap("UI/ListLevel/Container/ScrollView/Viewport/Content/Level80");
    // Fatal on purpose: without a fade under way, finishing it and checking the level would say
    // nothing about the tap.
    ASSERT_TRUE(h.FadeShown());
    h.FinishFade();
    EXPECT_EQ(h.gc()->currentLevelID, 80);
    EXPECT_TRUE(h.Active("UI/GamePlay"));
}

TEST_F(List, CentresTheCurrentLevelAndClampsAtTheEnds) {
    Open(80, 40);
    RectTransform* view = list->scrollRect->viewRect();
    EXPECT_NEAR(ScreenY(Item(40)->GetComponent<RectTransform>()), ScreenY(view), 1.0f);
    // Sets the number without loading a level, so the position depends on `OnOpen` alone. A
    // normalized y of 1 is the top of the list and 0 the bottom.
    h.gc()->currentLevelID = 1;
    list->OnOpen(false);
    EXPECT_NEAR(list->scrollRect->normalizedPosition().y, 1.0f, 1e-4f) << "the top row cannot come lower";
    // The current level is still 1, so ending at the bottom shows that the flag overrides it.
    list->OnOpen(true);
    EXPECT_NEAR(list->scrollRect->normalizedPosition().y, 0.0f, 1e-4f) << "scroll to last ignores the level";
}

TEST_F(List, ButtonsOutsideTheBandHideTheirContent) {
    Open(80, 40);
    h.Frame();
    EXPECT_TRUE(Item(40)->showInUI);
    EXPECT_TRUE(Item(40)->container->activeSelf());
    EXPECT_FALSE(Item(1)->showInUI);
    EXPECT_FALSE(Item(1)->container->activeSelf());
    EXPECT_FALSE(Item(80)->container->activeSelf());
    EXPECT_TRUE(Item(1)->gameObject()->activeSelf()) << "the button keeps its place in the layout";
    // Scrolling to the top brings the first rows in (the scroll view reports its move).
    list->scrollRect->SetNormalizedPosition({0, 1});
    h.Frames(2);
    EXPECT_TRUE(Item(1)->container->activeSelf());
    EXPECT_FALSE(Item(40)->container->activeSelf());
    // Loose bounds, independent of the exact band: enough buttons to fill the view, yet fewer than
    // half of the 80.
    int shown = 0;
    for (auto& i : list->listItemLevel)
        shown += i->showInUI;
    EXPECT_GT(shown, 8);
    EXPECT_LT(shown, 40);
}

// The second click comes 0.2 s after the first, inside the half second in which the group is still
// moving. By 0.6 s the flag must be clear, which also shows that the ignored click did not restart
// the wait: counted from 0.2 s it would last until 0.7 s.
TEST_F(List, SettingsGroupActsOncePerHalfSecondAndCollapsesOnOpening) {
    Open(80);
    const std::string button = "UI/ListLevel/Container/BottomBar/SettingButton";
    h.Click(button);
    EXPECT_TRUE(list->settingGroupShowing);
    EXPECT_TRUE(list->isPlaySettingAnim);
    h.Advance(0.2f);
    h.Click(button); // too soon: ignored
    EXPECT_TRUE(list->settingGroupShowing);
    h.Advance(0.4f);
    EXPECT_FALSE(list->isPlaySettingAnim);
    for (auto& b : list->listSettingButton)
        EXPECT_NEAR(b->transform()->localScale().x, 1.0f, 1e-3f);
    h.Click(button);
    EXPECT_FALSE(list->settingGroupShowing);
    h.Advance(0.6f);
    for (auto& b : list->listSettingButton)
        EXPECT_NEAR(b->transform()->localScale().x, 0.0f, 1e-3f);
    h.Click(button);
    h.Advance(0.1f);
    // Opens the list while the buttons are still growing. They must end at exactly zero, so the
    // unfinished animation may not go on and bring them back.
    list->OnOpen(false);
    EXPECT_FALSE(list->settingGroupShowing);
    h.Advance(0.6f);
    for (auto& b : list->listSettingButton)
        EXPECT_EQ(b->transform()->localScale().x, 0.0f);
}

TEST_F(List, SoundSwitchIsStoredAndSurvivesARestart) {
    Open(80);
    EXPECT_EQ(list->soundImage->sprite, list->soundEnableSprite);
    EXPECT_EQ(h.Music(), "list_1");
    list->OnSoundButtonClick();
    // The default of -1 keeps a stored 0 apart from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("SoundKey", -1), 0);
    EXPECT_EQ(list->soundImage->sprite, list->soundDisableSprite);
    // Leaves the music just over a second to fall silent before the check.
    h.Advance(1.1f);
    EXPECT_EQ(h.Music(), "") << "the music stops";

    h.Restart();
    // The restart builds a new UI, so the old pointer must be replaced before the list is used
    // again.
    list = h.ui()->listLevel;
    EXPECT_FALSE(SoundManager::instance->soundEnable);
    EXPECT_EQ(list->soundImage->sprite, list->soundDisableSprite);
    EXPECT_EQ(h.Music(), "");
    // Drops what was logged during the restart, so the count below covers just the level button
    // and the fade.
    AudioLog::Clear();
    Item(3)->OnLevelButtonClick();
    h.FinishFade();
    EXPECT_EQ(AudioLog::Entries().size(), 0u) << "sound off: nothing plays";

    list->OnSoundButtonClick();
    EXPECT_EQ(PlayerPrefs::GetInt("SoundKey", -1), 1);
    EXPECT_EQ(h.Music(), "list_1") << "with no clip left the list music starts at once";
}

TEST_F(List, DragStartPlaysThePageSoundOnce) {
    Open(80);
    // Checks the wiring by handler name, since the calls below go straight to the handler and
    // would pass even if the scroll view were not connected.
    EXPECT_TRUE(list->scrollRect->onBeginDrag.Calls("OnBeginDrag"));
    EXPECT_TRUE(list->scrollRect->onValueChanged.Calls("OnChangeValue"));
    AudioLog::Clear();
    list->OnBeginDrag();
    // Two calls with no frame between them stand for a repeated drag start, and must add a single
    // "page" entry.
    list->OnBeginDrag();
    EXPECT_EQ(AudioLog::Count("page"), 1);
}

} // namespace
} // namespace lq
