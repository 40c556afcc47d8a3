/*
 * Checks how level progress and the sound switch are kept in the preference store: defaults, key
 * spelling, repair of bad values and booleans held as integers. Tests often write through one
 * layer and read through another, PlayerPrefs against SectionSettings or BoolStore, so the stored
 * form is pinned along with the result. They share KeyValueStore::Default(), which the fixture
 * reopens in memory around each test. The last test opens a real file instead, because a second
 * SQLite connection must lock it.
 */
#include "gamecore/SectionSettings.h"
#include "gamecore/BoolStore.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace lq {
namespace {

class SectionSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { KeyValueStore::Default().OpenMemory(); }
    void TearDown() override {
        KeyValueStore::Default().OpenMemory();
        // The lock wait is a setting of the shared store, so the 20 ms chosen by the last test is
        // put back here.
        KeyValueStore::Default().SetLockWait(std::chrono::seconds(2));
    }
};

TEST_F(SectionSettingsTest, FreshInstallStartsAtLevelOneWithSound) {
    EXPECT_EQ(SectionSettings::LastLevel(), 1);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 1);
    EXPECT_TRUE(SectionSettings::SoundEnable());
    EXPECT_EQ(SectionSettings::TotalLevel, 80);
    // If reading stored the fallback 1, CurrentLevel would stop following LastLevel.
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevelKey")) << "reading must not write";
}

TEST_F(SectionSettingsTest, KeysAreSpelledAsOtherInstallsStoredThem) {
    EXPECT_STREQ(SectionSettings::LastLevelKey, "LastLevelKey");
    // The constant's name has a small k but the stored string a capital one; changing the string
    // would lose progress already saved under it.
    EXPECT_STREQ(SectionSettings::CurrentLevelkey, "CurrentLevelKey");
    EXPECT_STREQ(SectionSettings::SoundKey, "SoundKey");
    SectionSettings::SetLastLevel(9);
    SectionSettings::SetCurrentLevel(7);
    SectionSettings::SetSoundEnable(false);
    EXPECT_EQ(PlayerPrefs::GetInt("LastLevelKey"), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevelKey"), 7);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("SoundKey", -1), 0);
}

TEST_F(SectionSettingsTest, CurrentLevelFollowsLastLevelUntilWritten) {
    PlayerPrefs::SetInt("LastLevelKey", 17);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 17);
    SectionSettings::SetLastLevel(18);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 18);
    SectionSettings::SetCurrentLevel(18);
    // CurrentLevel now has its own stored 18, so raising LastLevel to 25 no longer shows through.
    SectionSettings::SetLastLevel(25);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 18);
}

TEST_F(SectionSettingsTest, StoredLevelsOutsideTheGameAreRepairedOnRead) {
    // Level 1 stays playable whatever a damaged or hand-edited store holds; the repair is written
    // back once, with one line.
    struct Case {
        const char* label;
        // Each case writes with its own type, so the repair meets integers, text and floats under
        // the same key.
        void (*store)(const char* key);
        int last, current;
    } const cases[] = {
        {"zero", [](const char* k) { PlayerPrefs::SetInt(k, 0); }, 1, 1},
        {"negative", [](const char* k) { PlayerPrefs::SetInt(k, -5); }, 1, 1},
        {"past the last level", [](const char* k) { PlayerPrefs::SetInt(k, 999); }, 80, 80},
        {"INT_MAX", [](const char* k) { PlayerPrefs::SetInt(k, 2147483647); }, 80, 80},
        {"a number as text", [](const char* k) { PlayerPrefs::SetString(k, "3"); }, 3, 3},
        {"text", [](const char* k) { PlayerPrefs::SetString(k, "three"); }, 1, 1},
        {"a fraction", [](const char* k) { PlayerPrefs::SetFloat(k, 4.5f); }, 4, 4},
    };
    for (const auto& c : cases) {
        KeyValueStore::Default().OpenMemory();
        c.store(SectionSettings::LastLevelKey);
        c.store(SectionSettings::CurrentLevelkey);
        // Capturing starts after the bad values are stored, so only lines caused by reading are
        // counted.
        test::ErrorCapture errors;
        EXPECT_EQ(SectionSettings::LastLevel(), c.last) << c.label;
        EXPECT_EQ(SectionSettings::CurrentLevel(), c.current) << c.label;
        // This second read must find the repaired value and stay silent; a repeated repair would
        // make three lines.
        EXPECT_EQ(SectionSettings::LastLevel(), c.last) << c.label;
        EXPECT_EQ(errors.lines().size(), 2u) << c.label << ": one line per repaired key";
        EXPECT_TRUE(errors.Any("\"LastLevelKey\"") && errors.Any("repaired to " + std::to_string(c.last)))
            << c.label;
        EXPECT_EQ(PlayerPrefs::GetInt(SectionSettings::LastLevelKey, -1), c.last)
            << c.label << ": written back";
        EXPECT_EQ(PlayerPrefs::GetInt(SectionSettings::CurrentLevelkey, -1), c.current) << c.label;
    }
}

TEST_F(SectionSettingsTest, ALevelInRangeIsNeitherRepairedNorRewritten) {
    // 80 is the inclusive upper bound: 999 is cut down to it, while 80 itself passes without an
    // error line.
    SectionSettings::SetLastLevel(80);
    test::ErrorCapture errors;
    EXPECT_EQ(SectionSettings::LastLevel(), 80);
    EXPECT_EQ(SectionSettings::CurrentLevel(), 80);
    EXPECT_FALSE(PlayerPrefs::HasKey(SectionSettings::CurrentLevelkey)) << "reading must not write";
    EXPECT_TRUE(errors.lines().empty());
}

TEST_F(SectionSettingsTest, OnlyTheIntegerOneReadsAsTrue) {
    struct Case {
        int stored;
        bool sound;
    } const cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto c : cases) {
        PlayerPrefs::SetInt("SoundKey", c.stored);
        EXPECT_EQ(SectionSettings::SoundEnable(), c.sound) << "SoundKey = " << c.stored;
        // Trying both defaults shows that a stored integer overrides either one; 2 and -1 read as
        // false, unlike C++'s own conversion to bool.
        EXPECT_EQ(BoolStore::GetBool("SoundKey", true), c.sound);
        EXPECT_EQ(BoolStore::GetBool("SoundKey", false), c.sound);
    }
}

TEST_F(SectionSettingsTest, BoolStoreDefaultsAndRoundTrip) {
    EXPECT_TRUE(BoolStore::GetBool("HasRateKey", true));
    EXPECT_FALSE(BoolStore::GetBool("HasRateKey", false));
    EXPECT_TRUE(BoolStore::SetBool("HasRateKey", true));
    EXPECT_EQ(PlayerPrefs::GetInt("HasRateKey"), 1);
    EXPECT_TRUE(BoolStore::GetBool("HasRateKey", false));
    EXPECT_TRUE(BoolStore::SetBool("HasRateKey", false));
    EXPECT_EQ(PlayerPrefs::GetInt("HasRateKey", -1), 0);
    // A value some other writer left as a string is not a stored integer: the default applies.
    PlayerPrefs::SetString("HasRateKey", "1");
    // The default must be false here: parsing the text "1" would give true and fail the check.
    EXPECT_FALSE(BoolStore::GetBool("HasRateKey", false));
}

TEST_F(SectionSettingsTest, SetBoolReportsAWriteTheStoreRefused) {
    test::TempDir dir;
    const std::string path = dir / "prefs.db";
    ASSERT_TRUE(KeyValueStore::Default().Open(path));
    // A short wait lets the blocked write below give up quickly.
    KeyValueStore::Default().SetLockWait(std::chrono::milliseconds(20));
    ASSERT_TRUE(BoolStore::SetBool("HasRateKey", false));

    // Another process (here: another connection) holding the write lock makes every write fail.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::ErrorCapture errors;
        EXPECT_FALSE(BoolStore::SetBool("HasRateKey", true));
        EXPECT_TRUE(errors.Any("HasRateKey") && errors.Any(path));
    }
    // The file still holds false and the default is false, so true can only come from the refused
    // write.
    EXPECT_TRUE(BoolStore::GetBool("HasRateKey", false)) << "a refused write is kept and read back";
    // Ending the transaction frees the lock, which the next SetBool needs to succeed.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(BoolStore::SetBool("HasRateKey", true));
    EXPECT_TRUE(BoolStore::GetBool("HasRateKey", false));
}

} // namespace
} // namespace lq
