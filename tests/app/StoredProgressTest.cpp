// The real game started on a data folder whose store holds what a damaged disk, an older build or a
// hand edit left there: it must open on a playable level, repair the store once and say what it did.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "diagnostics/StorageNotice.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/storage/KeyValueStore.h"

namespace lq {
namespace {

class StoredProgress : public ::testing::Test {
  protected:
    void SetUp() override {
        GameRandom::Seed(3);
        dataDir_ = std::string(LQ_BINARY_DIR) + "/app-data/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
        sink_ = Log::AddSink([this](Log::Level level, std::string_view line) {
            if (level == Log::Level::Error) errors_.emplace_back(line);
        });
    }
    void TearDown() override {
        driver_.reset();
        host_.reset();
        Log::RemoveSink(sink_);
        Resources::SetRoot(LQ_RESOURCE_DIR);
        Resources::UnloadUnusedAssets();
    }

    // Writes the store the game will find.
    void Store(const std::function<void(KeyValueStore&)>& fill) {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(dataDir_ + "/progress.db"));
        fill(store);
    }
    void Launch() {
        Options o;
        o.headless = true;
        o.dataDir = dataDir_;
        o.resources = resources_;
        host_ = std::make_unique<GameHost>(o);
        ASSERT_TRUE(host_->Start());
        driver_ = std::make_unique<Driver>(*host_, out_);
    }
    void Run(const std::string& script) { ASSERT_EQ(driver_->RunText(script), 0) << out_.str(); }
    int Repairs() const {
        int n = 0;
        for (auto& e : errors_)
            n += e.find("repaired to") != std::string::npos;
        return n;
    }

    std::string dataDir_;
    std::string resources_; // empty: the shipped resources
    std::vector<std::string> errors_;
    int sink_ = 0;
    std::ostringstream out_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<Driver> driver_;
};

// A store with LastLevel 0 opens on level 1, and level 1 can be played and won.
TEST_F(StoredProgress, LastLevelZeroOpensOnAPlayableLevelOne) {
    Store([](KeyValueStore& s) { s.SetInt(SectionSettings::LastLevelKey, 0); });
    Launch();
    Run("frames 5\nexpect screen=play\nexpect level=lv1\nexpect LastLevel=1\nsolve\nwait 6\nexpect "
        "screen=win\n"
        "expect LastLevel=2\n");
    EXPECT_EQ(Repairs(), 1);
}

// Out-of-range current levels are repaired once: the second start reads a clean store.
TEST_F(StoredProgress, CurrentLevelOutsideTheGameIsRepairedOnce) {
    struct Case {
        int stored, repaired;
    } const cases[] = {{999, 80}, {0, 1}, {-5, 1}, {INT_MAX, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        driver_.reset(); // it drives the host
        host_.reset();
        std::filesystem::remove_all(dataDir_);
        errors_.clear();
        Store([&](KeyValueStore& s) {
            s.SetInt(SectionSettings::LastLevelKey, 80);
            s.SetInt(SectionSettings::CurrentLevelkey, c.stored);
        });
        Launch();
        Run("frames 5\n");
        EXPECT_EQ(Repairs(), 1);
        EXPECT_EQ(driver_->State()["CurrentLevel"], c.repaired);
        driver_.reset(); // it drives the host
        host_.reset();
        errors_.clear();
        Launch();
        Run("frames 5\n");
        EXPECT_EQ(Repairs(), 0) << "repaired for good";
    }
}

// A store another program holds: the game shows what it holds, says on screen that it cannot save,
// and keeps playing.
TEST_F(StoredProgress, AStoreThatCannotBeWrittenIsShownAndReported) {
    Store([](KeyValueStore& s) {
        s.SetInt(SectionSettings::LastLevelKey, 3);
        s.SetInt(SectionSettings::CurrentLevelkey, 3);
    });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir_ + "/progress.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    Launch();
    Run("frames 5\nexpect level=lv3\nexpect LastLevel=3\n");
    EXPECT_EQ(StorageNotice::Shown(), "Progress cannot be saved: another program holds the progress file");
    int lines = 0;
    for (auto& e : errors_)
        lines += e.rfind("Progress cannot be saved", 0) == 0;
    EXPECT_EQ(lines, 1);
    Run("wait 7\n");
    EXPECT_EQ(StorageNotice::Shown(), "") << "the notice goes after a while";
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// One garbage music file, a broken level sound and a broken picture cost only themselves: the game
// starts, level 1 loads and can be won, and each file is named in the log.
TEST_F(StoredProgress, BrokenMusicSoundsAndPicturesDoNotStopTheGame) {
    namespace fs = std::filesystem;
    const fs::path res = fs::path(dataDir_) / "resources";
    fs::copy(LQ_RESOURCE_DIR, res, fs::copy_options::recursive);
    for (const char* file : {"music/play_1.ogg", "music/list_1.ogg", "sounds/level/kitchen_win.ogg",
                             "sounds/ui/win_1.ogg", "sprites/kitchen/shelf.svg"})
        std::ofstream(res / file, std::ios::binary | std::ios::trunc) << "garbage, not what the name says";
    resources_ = res.string();
    Launch();
    Run("frames 5\nexpect screen=play\nexpect level=lv1\nsolve\nwait 6\nexpect screen=win\nexpect "
        "LastLevel=2\n");
    for (const char* file : {"play_1.ogg", "kitchen_win.ogg", "shelf.svg"}) {
        bool named = false;
        for (auto& e : errors_)
            named = named || e.find(file) != std::string::npos;
        EXPECT_TRUE(named) << file;
    }
}

} // namespace
} // namespace lq
