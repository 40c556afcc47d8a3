// The toast that tells the player what just happened off screen: where a shared picture went,
// and what the info bubble is about.
#include <unistd.h>

#include <filesystem>

#include "game/GameController.h"
#include "game/ShellHarness.h"
#include "platform/services/Services.h"
#include "platform/services/ShareSheet.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/Settings.h"
#include "screens/Toast.h"

namespace lq {
namespace {

using test::ShellHarness;

TEST(Toast, TheInfoBubbleSaysWhatTheGameIsAndWhereItsPolicyLives) {
    ShellHarness h;
    PlayerPrefs::SetInt("LastLevelKey", 80);
    PlayerPrefs::SetInt("CurrentLevelKey", 80); // opens on the list
    h.Launch();
    h.Frames(5);
    h.Tap("UI/ListLevel/Container/BottomBar/SettingButton");
    h.Advance(0.6f);
    ASSERT_TRUE(Toast::instance);
    EXPECT_EQ(Toast::instance->Shown(), "");
    h.Tap("UI/ListLevel/Container/BottomBar/SettingGroup/PolicyButton");
    const std::string shown = Toast::instance->Shown();
    EXPECT_NE(shown.find("Larken Quest"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Privacy policy: "), std::string::npos) << shown;
    h.Advance(5.5f);
    EXPECT_EQ(Toast::instance->Shown(), "") << "it goes away by itself";
}

TEST(Toast, ShareSaysWhereThePictureWasSaved) {
    namespace fs = std::filesystem;
    // One folder per run: test runs of other build trees share the temporary folder.
    const fs::path dir = fs::temp_directory_path() / ("lq-toast-share-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Settings::Set("share.dir", dir.string());
    Settings::Set("share.open", "false");
    ShellHarness h;
    ShareSheet sheet;
    Services s = Services::Current();
    s.share = &sheet;
    Services::Install(s);
    PlayerPrefs::SetInt("LastLevelKey", 12);
    PlayerPrefs::SetInt("CurrentLevelKey", 12);
    h.Launch();
    h.gc()->DoWin();
    h.Advance(2.6f);
    ASSERT_TRUE(h.Active("UI/WinPopup"));
    h.Tap("UI/WinPopup/Content/ShareButton/Face");
    h.Advance(0.3f);
    ASSERT_EQ(sheet.ShareCount(), 1);
    EXPECT_EQ(Toast::instance->Shown(), "Saved to " + sheet.LastShare()->savedPath);
    EXPECT_EQ(sheet.LastShare()->savedPath.rfind(dir.string(), 0), 0u);
    Settings::Clear();
    fs::remove_all(dir);
}

} // namespace
} // namespace lq
