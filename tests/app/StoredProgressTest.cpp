// The real game started on a data folder whose store holds what a damaged disk, an older build or a
// hand edit left there: it must open on a playable level, repair the store once and say what it did.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/Driver.h"
#include "app/GameHost.h"
#include "diagnostics/StorageNotice.h"
#include "gamecore/SectionSettings.h"
#include "platform/core/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/storage/KeyValueStore.h"

extern char** environ;

namespace lq {
namespace {

// The real program run in a child process on a data folder, with what a player's machine may impose
// on it: another user (so that file permissions hold, which root ignores) or a cap on file sizes (a
// full disk: writes past it fail as on a disk with no room left).
struct Confined {
    bool unprivileged = false;
    long long fileSizeLimit = -1;
};
struct ProgramRun {
    int status = -1;
    std::string out, err;
    std::string skipped; ///< why the confinement could not be set up here
    std::vector<nlohmann::json> states;
};
constexpr int kSetupFailed = 125;

ProgramRun RunProgram(const std::string& dataDir, const std::string& outDir, const std::string& script,
                      const Confined& confined) {
    ProgramRun run;
    std::filesystem::create_directories(outDir);
    const std::string scriptFile = outDir + "/play.lqs", outFile = outDir + "/out.txt",
                      errFile = outDir + "/err.txt";
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {std::string(LQ_BINARY_DIR) + "/larkenquest",
                                     "--headless",
                                     "--data-dir",
                                     dataDir,
                                     "--script",
                                     scriptFile};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    // Leaks are the scenario tests' business; this run is about the files.
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) {
        run.skipped = "cannot create " + outDir;
        return run;
    }
    const bool dropUser = confined.unprivileged && ::geteuid() == 0;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        auto fail = [](const char* what) {
            const char* why = std::strerror(errno);
            [[maybe_unused]] auto n = ::write(STDERR_FILENO, "setup: ", 7);
            n = ::write(STDERR_FILENO, what, std::strlen(what));
            n = ::write(STDERR_FILENO, ": ", 2);
            n = ::write(STDERR_FILENO, why, std::strlen(why));
            ::_exit(kSetupFailed);
        };
        if (dropUser) {
            const uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0) fail("setgroups");
            if (::setresgid(nobody, nobody, nobody) != 0) fail("setresgid");
            if (::setresuid(nobody, nobody, nobody) != 0) fail("setresuid");
        }
        if (confined.fileSizeLimit >= 0) {
            // A write past the cap then fails with an error, as on a full disk, instead of a signal.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit cap{rlim_t(confined.fileSizeLimit), rlim_t(confined.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) fail("setrlimit");
        }
        ::execve(argv[0], argv.data(), envp.data());
        fail("execve");
    }
    ::close(out);
    ::close(err);
    if (pid < 0) {
        run.skipped = std::string("fork: ") + std::strerror(errno);
        return run;
    }
    ::waitpid(pid, &run.status, 0);
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    run.out = read(outFile);
    run.err = read(errFile);
    if (WIFEXITED(run.status) && WEXITSTATUS(run.status) == kSetupFailed && run.err.rfind("setup: ", 0) == 0)
        run.skipped = run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{')
            run.states.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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

// A last level stored as text (a hand edit, an older build) opens level 1, and wins advance it again.
TEST_F(StoredProgress, LastLevelStoredAsTextIsRepairedAndWinsAdvanceIt) {
    Store([](KeyValueStore& s) { s.SetString(SectionSettings::LastLevelKey, "three"); });
    Launch();
    Run("frames 5\nexpect screen=play\nexpect level=lv1\nexpect LastLevel=1\nsolve\nwait 6\nexpect "
        "screen=win\nexpect LastLevel=2\n");
    EXPECT_EQ(Repairs(), 1);
    driver_.reset();
    host_.reset();
    KeyValueStore stored;
    ASSERT_TRUE(stored.Open(dataDir_ + "/progress.db"));
    EXPECT_EQ(stored.GetInt(SectionSettings::LastLevelKey, 0), 2) << "the win is stored as a number";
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

// A data folder the player cannot write to and a disk with no room left: the game opens on the stored
// level, tells the player once that progress cannot be saved (on screen and on the console, since the
// log cannot be written either), plays on with the win kept in memory, and leaves the stored file
// exactly as it was.
TEST_F(StoredProgress, AReadOnlyFolderAndAFullDiskAreShownOnceAndLoseNothingStored) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        Confined confined;
        const char* reason;
    } const cases[] = {
        // Below one page of the store's journal and its shared-memory index: their first write
        // fails; the store itself is read.
        {"full disk", {false, 2048}, "the disk is full"},
        // Last: where another user cannot be had, the test ends here as skipped.
        {"read-only folder", {true, -1}, "the data folder is read-only"},
    };
    const std::string db = dataDir_ + "/progress.db";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(dataDir_.c_str(), 0755);
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        Store([](KeyValueStore& s) {
            s.SetInt(SectionSettings::LastLevelKey, 3);
            s.SetInt(SectionSettings::CurrentLevelkey, 3);
        });
        ASSERT_FALSE(fs::exists(db + "-wal")) << "the store is whole in one file";
        const std::string before = FileBytes(db);
        if (c.confined.unprivileged) {
            ::chmod(db.c_str(), 0444);
            ::chmod(dataDir_.c_str(), 0555);
        }
        ProgramRun run =
            RunProgram(dataDir_, dataDir_ + "-run", "frames 5\nstate\nsolve\nwait 6\nstate\n", c.confined);
        ::chmod(dataDir_.c_str(), 0755);
        ::chmod(db.c_str(), 0644);
        if (!run.skipped.empty()) {
            GTEST_SKIP() << c.name << " cannot be set up here (" << run.skipped << ")";
        }
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status << "\n"
                                                                           << run.out << run.err;
        ASSERT_EQ(run.states.size(), 2u) << run.out << run.err;
        const auto& start = run.states[0];
        const auto& won = run.states[1];
        EXPECT_EQ(start["level"], "lv3") << "the stored level, not level 1";
        EXPECT_EQ(start["LastLevel"], 3);
        EXPECT_EQ(start["storageNotice"], std::string("Progress cannot be saved: ") + c.reason) << run.err;
        EXPECT_EQ(won["screen"], "win");
        EXPECT_EQ(won["LastLevel"], 4) << "the win is kept for the rest of the run";
        EXPECT_EQ(Count(run.err, "Progress cannot be saved"), 1) << run.err;
        EXPECT_EQ(Count(run.err, c.reason), 1) << run.err;
        EXPECT_EQ(FileBytes(db), before) << "nothing stored is overwritten";
        KeyValueStore stored;
        ASSERT_TRUE(stored.Open(db));
        EXPECT_EQ(stored.GetInt(SectionSettings::LastLevelKey, 0), 3);
        EXPECT_EQ(stored.GetInt(SectionSettings::CurrentLevelkey, 0), 3);
    }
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
