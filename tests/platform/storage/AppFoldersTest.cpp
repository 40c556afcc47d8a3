/*
 * Checks where the game's data, cache, config, state and pictures folders land, and how whole
 * files are written, read and deleted. A folder comes from an override if one is set, otherwise
 * from its XDG variable, otherwise from a default under HOME; the tests point these into a
 * temporary folder. Environment and overrides belong to the whole process, so the fixture undoes
 * them after each test. The write tests count the regular files in the folder to catch temporaries
 * left behind.
 */
#include "platform/storage/AppFolders.h"
#include "platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace lq {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
  public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty optional marks a variable that was unset, as opposed to set to "". Only the pointer to
    // the name is kept, so the name must outlive this object, as a literal does.
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Goes backwards so that a name set twice gets its first value back: going from A to B to
        // C saves A, then B, and restoring in forward order would end on B.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

class AppFoldersTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // An empty string removes an override, so the next lookup goes back to the environment.
        AppFolders::SetDataDir("");
        AppFolders::SetCacheDir("");
        AppFolders::SetConfigDir("");
        AppFolders::SetStateDir("");
        AppFolders::SetPicturesDir("");
    }
    // Declared before env and so destroyed after it: the variables stop pointing into the folder
    // before it is removed.
    test::TempDir dir;
    ScopedEnv env;
};

TEST_F(AppFoldersTest, FoldersFollowTheDesktopSettingsAndAreCreated) {
    env.Set("XDG_DATA_HOME", dir / "data");
    env.Set("XDG_CACHE_HOME", dir / "cache");
    env.Set("XDG_PICTURES_DIR", dir / "pics");
    env.Set("XDG_CONFIG_HOME", dir / "config");
    env.Set("XDG_STATE_HOME", dir / "state");
    EXPECT_EQ(AppFolders::DataDir(), dir / "data/larkenquest");
    EXPECT_EQ(AppFolders::CacheDir(), dir / "cache/larkenquest");
    // Pictures go straight into the user's own folder; the other four get a larkenquest subfolder.
    EXPECT_EQ(AppFolders::PicturesDir(), dir / "pics");
    EXPECT_EQ(AppFolders::ConfigDir(), dir / "config/larkenquest");
    EXPECT_EQ(AppFolders::StateDir(), dir / "state/larkenquest");
    // Nothing in the test creates these folders, so asking for a path must have done it.
    for (auto sub :
         {"data/larkenquest", "cache/larkenquest", "pics", "config/larkenquest", "state/larkenquest"})
        EXPECT_TRUE(fs::is_directory(dir / sub));
}

TEST_F(AppFoldersTest, HomeIsUsedWhenXdgValuesAreMissingOrRelative) {
    env.Set("HOME", dir.path());
    env.Set("XDG_DATA_HOME", "relative/data"); // relative values are ignored
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_PICTURES_DIR");
    // An empty value counts as missing, so the state folder falls back to .local/state under HOME.
    env.Set("XDG_STATE_HOME", "");
    EXPECT_EQ(AppFolders::StateDir(), dir / ".local/state/larkenquest");
    env.Set("XDG_CONFIG_HOME", dir / "config");
    EXPECT_EQ(AppFolders::DataDir(), dir / ".local/share/larkenquest");
    EXPECT_EQ(AppFolders::CacheDir(), dir / ".cache/larkenquest");
    // Neither the variable nor a user-dirs.dirs file exists yet, which leaves the plain Pictures
    // folder under HOME.
    EXPECT_EQ(AppFolders::PicturesDir(), dir / "Pictures");

    fs::create_directories(dir / "config");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next lookup. That lookup has to pass over the comment and the desktop entry and expand
    // $HOME.
    std::ofstream(dir / "config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The same call gave Pictures a moment ago, so the folder is worked out anew and not
    // remembered.
    EXPECT_EQ(AppFolders::PicturesDir(), dir / "Bilder");
}

TEST_F(AppFoldersTest, OverridesWinAndAreUsedAsGiven) {
    env.Set("XDG_DATA_HOME", dir / "data");
    AppFolders::SetDataDir(dir / "run1");
    AppFolders::SetCacheDir(dir / "tmp1");
    AppFolders::SetPicturesDir(dir / "shots");
    EXPECT_EQ(AppFolders::DataDir(), dir / "run1");
    EXPECT_EQ(AppFolders::CacheDir(), dir / "tmp1");
    EXPECT_EQ(AppFolders::PicturesDir(), dir / "shots");
    AppFolders::SetDataDir("");
    EXPECT_EQ(AppFolders::DataDir(), dir / "data/larkenquest");
}

TEST(AppFolders, JoinPath) {
    struct Case {
        const char *a, *b, *joined;
    } const cases[] = {
        {"/data", "cache3.mp4", "/data/cache3.mp4"},
        {"/data/", "cache3.mp4", "/data/cache3.mp4"},
        {"/data", "/cache3.mp4", "/data/cache3.mp4"},
        {"/data//", "//x", "/data/x"},
        {"", "shared img.png", "shared img.png"},
        {"/data", "", "/data"},
        {"/", "x", "/x"},
        {"rel", "sub/x", "rel/sub/x"},
    };
    for (auto c : cases)
        EXPECT_EQ(AppFolders::JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST_F(AppFoldersTest, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaries) {
    const std::string path = dir / "cache1.mp4";
    std::vector<std::uint8_t> video(100000);
    // The bytes repeat only every 256 positions, since 31 is odd, so most shifted or missing
    // blocks would show in the comparison.
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = std::uint8_t(i * 31);
    ASSERT_TRUE(AppFolders::WriteFileAtomic(path, video));
    EXPECT_EQ(AppFolders::ReadFile(path), video);
    // Five bytes over 100000: if the old file were written in place without being cut, its tail
    // would still be there.
    ASSERT_TRUE(AppFolders::WriteFileAtomic(path, std::string_view("short")));
    auto back = AppFolders::ReadFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->begin(), back->end()), "short");
    ASSERT_TRUE(AppFolders::WriteFileAtomic(dir / "empty", std::string_view()));
    // An empty file reads as an empty vector, which is distinct from the empty optional of a
    // failed read.
    EXPECT_EQ(AppFolders::ReadFile(dir / "empty"), std::vector<std::uint8_t>{});

    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir.path()))
        entries += e.is_regular_file();
    // Just cache1.mp4 and empty; a leftover temporary would raise the count.
    EXPECT_EQ(entries, 2u);
}

TEST_F(AppFoldersTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    test::ErrorCapture errors;
    const std::string missing = dir / "no-such-folder/cache1.mp4";
    // The write does not create parent folders; it fails, and the error has to contain the full
    // path.
    EXPECT_FALSE(AppFolders::WriteFileAtomic(missing, std::string_view("x")));
    EXPECT_TRUE(errors.Any(missing));

    // A folder in the way of the rename: the write fails and the folder survives untouched.
    fs::create_directories(dir / "busy/inner");
    EXPECT_FALSE(AppFolders::WriteFileAtomic(dir / "busy", std::string_view("x")));
    EXPECT_TRUE(fs::is_directory(dir / "busy/inner"));
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir.path()))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 0u) << "temporary file left behind";
}

TEST_F(AppFoldersTest, ExistsDeleteAndRead) {
    const std::string path = dir / "a.bin";
    EXPECT_FALSE(AppFolders::FileExists(path));
    EXPECT_FALSE(AppFolders::ReadFile(path));
    EXPECT_TRUE(AppFolders::DeleteFile(path)) << "deleting what is not there is not a failure";
    EXPECT_FALSE(AppFolders::FileExists(dir.path())) << "a folder is not a file";
    // Needs its own check: on Linux a folder can be opened for reading, and only the read itself
    // fails.
    EXPECT_FALSE(AppFolders::ReadFile(dir.path()));
    ASSERT_TRUE(AppFolders::WriteFileAtomic(path, std::string_view("abc")));
    EXPECT_TRUE(AppFolders::FileExists(path));
    EXPECT_TRUE(AppFolders::DeleteFile(path));
    EXPECT_FALSE(AppFolders::FileExists(path));
}

} // namespace
} // namespace lq
