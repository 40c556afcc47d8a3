/*
 * Drives the key-value store through its public calls, in many tests against real files in a
 * temporary folder: values are written, the store is closed by leaving its scope, and a second
 * store opened on the same path shows what reached the file. Damage, foreign tables and locks are
 * made behind the store's back, with raw file writes or a direct SQLite connection. What the store
 * reports is gathered from log lines and from the fault handler. The PlayerPrefs tests at the end
 * share the process-wide default store, so they first call OpenMemory on it to drop earlier
 * values.
 */
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <thread>

namespace lq {
namespace {

using test::ErrorCapture;
using test::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
// because the stream iterator is at its end at once.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// caller opens it again.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Finds what the store moved aside for the given file, side files included, as full paths.
std::vector<std::string> CorruptSiblings(const TempDir& dir, const std::string& name) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path())) {
        std::string f = e.path().filename().string();
        // rfind starting at position 0 can match only at the start of the name, so this is a
        // prefix test.
        if (f.rfind(name + ".corrupt-", 0) == 0) out.push_back(e.path().string());
    }
    // Directory order is unspecified. Sorting puts a name before longer names that begin with it,
    // so the moved main file comes before its own "-wal" and front() is the main file.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(KeyValueStore, ValuesSurviveReopenAndKeepTheirExactBytes) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    // The length is given because the literal holds a zero byte: a, 0, b, 0xff, 0xfe make 5 bytes.
    // Built from the pointer alone, the string would end after the "a".
    const std::string binary("a\0b\xff\xfe", 5);
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_EQ(store.Path(), path);
        EXPECT_TRUE(store.SetInt("int", -42));
        EXPECT_TRUE(store.SetInt("max", std::numeric_limits<int>::max()));
        EXPECT_TRUE(store.SetFloat("float", 0.1f));
        EXPECT_TRUE(store.SetFloat("inf", -std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
        EXPECT_TRUE(store.SetString("text", "{\"ID\":3,\"name\":\"O'Brien; DROP TABLE kv\"}"));
        EXPECT_TRUE(store.SetString("binary", binary));
        EXPECT_TRUE(store.SetString("empty", ""));
        EXPECT_TRUE(store.SetInt("", 5)); // the empty key is a key like any other
    }
    // The first store has left its scope by now, so these reads come from the file and not from
    // values the writer still holds.
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("int"), -42);
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetFloat("float"), 0.1f);
    EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so it needs isnan. The default of 1.0 makes a lost value show
    // up.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
    EXPECT_EQ(store.GetString("text"), "{\"ID\":3,\"name\":\"O'Brien; DROP TABLE kv\"}");
    EXPECT_EQ(store.GetString("binary"), binary);
    EXPECT_TRUE(store.HasKey("empty"));
    // The default differs from the stored text, which tells an empty value apart from a missing
    // one.
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetInt("", 0), 5);
    EXPECT_EQ(store.GetInt("missing", 9), 9);
    EXPECT_FALSE(store.HasKey("missing"));
}

// Each key holds the kind of its last write; every other kind reads as the caller's default.
TEST(KeyValueStore, ReadingAnotherKindGivesTheDefault) {
    enum Kind { Int, Float, String };
    struct Case {
        Kind written;
        const char* label;
    } const cases[] = {{Int, "int 12"}, {Float, "float 12"}, {String, "string \"12\""}};
    // Used without Open: a store with no path still takes writes and answers reads.
    KeyValueStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Overwrite the same key each time: the kind must follow the latest write.
        if (c.written == Int) store.SetInt("k", 12);
        if (c.written == Float) store.SetFloat("k", 12.0f);
        if (c.written == String) store.SetString("k", "12");
        EXPECT_TRUE(store.HasKey("k"));
        // Exactly one of the three getters may see the value. After SetInt of 12, GetFloat gives
        // -1 and GetString gives "dflt": nothing is converted on these plain reads.
        EXPECT_EQ(store.GetInt("k", -1), c.written == Int ? 12 : -1);
        EXPECT_EQ(store.GetFloat("k", -1.0f), c.written == Float ? 12.0f : -1.0f);
        EXPECT_EQ(store.GetString("k", "dflt"), c.written == String ? "12" : "dflt");
    }
}

// A stored count read within a range: whatever kind an older build or a hand edit left is turned into
// a whole number in range, said once, and written back as one, so the next run reads it cleanly.
TEST(KeyValueStore, RangeReadsRepairWhatIsStoredOnceAndWriteItBack) {
    struct Case {
        const char* label;
        // Writes "k" in the kind under test through the ordinary setters, before the store is
        // closed and opened again.
        std::function<void(KeyValueStore&)> store;
        int expected;
        const char* said; ///< part of the line, or "" when the value is fine as stored
    } const cases[] = {
        {"in range", [](KeyValueStore& s) { s.SetInt("k", 7); }, 7, ""},
        {"above", [](KeyValueStore& s) { s.SetInt("k", 2000000000); }, 80, "2000000000, outside 1..80"},
        {"below", [](KeyValueStore& s) { s.SetInt("k", -5); }, 1, "-5, outside 1..80"},
        {"text number", [](KeyValueStore& s) { s.SetString("k", "12"); }, 12, "the text \"12\""},
        {"text", [](KeyValueStore& s) { s.SetString("k", "level three"); }, 4, "the text \"level three\""},
        {"empty text", [](KeyValueStore& s) { s.SetString("k", ""); }, 4, "the text \"\""},
        {"text past int", [](KeyValueStore& s) { s.SetString("k", "99999999999999999999"); }, 4, "the text"},
        {"fraction", [](KeyValueStore& s) { s.SetFloat("k", 2.9f); }, 2, "the fraction 2.9"},
        {"huge fraction", [](KeyValueStore& s) { s.SetFloat("k", 1e30f); }, 80, "the fraction"},
        {"NaN", [](KeyValueStore& s) { s.SetFloat("k", std::nanf("")); }, 4, "an empty value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder per case, so a repaired value cannot leak into the next one.
        TempDir dir;
        const std::string path = dir / "progress.db";
        {
            KeyValueStore s;
            ASSERT_TRUE(s.Open(path));
            c.store(s);
        }
        {
            KeyValueStore store;
            ASSERT_TRUE(store.Open(path));
            // Created after Open, so the count below covers only lines caused by the range reads.
            ErrorCapture errors;
            // The range is 1 to 80 and the fallback 4. Numbers outside are clamped: 2000000000
            // gives 80, -5 gives 1 and 1e30 gives 80. The fraction 2.9 is cut to 2. Text counts
            // only if it is a number that fits an int, so "12" gives 12 but twenty nines give 4
            // and not 80. NaN gives 4 as well.
            EXPECT_EQ(store.GetIntInRange("k", 1, 80, 4), c.expected);
            EXPECT_EQ(store.GetIntInRange("k", 1, 80, 4), c.expected);
            // An empty text has the terminating zero as its first character, which selects the
            // silent branch.
            if (*c.said) {
                // An assertion that stops the test, since the next checks index the first line.
                ASSERT_EQ(errors.lines().size(), 1u) << "said once, not at every read";
                EXPECT_NE(errors.lines()[0].find(c.said), std::string::npos) << errors.lines()[0];
                EXPECT_NE(errors.lines()[0].find(path), std::string::npos) << errors.lines()[0];
            } else {
                EXPECT_TRUE(errors.lines().empty());
            }
        }
        KeyValueStore again;
        ASSERT_TRUE(again.Open(path));
        ErrorCapture errors;
        // GetInt returns its default for text and fractions, so a value left in its old kind would
        // read as -1 here.
        EXPECT_EQ(again.GetInt("k", -1), c.expected) << "written back as a whole number";
        EXPECT_EQ(again.GetIntInRange("k", 1, 80, 4), c.expected);
        EXPECT_TRUE(errors.lines().empty()) << "repaired for good";
    }
}

TEST(KeyValueStore, DeleteKeyAndDeleteAll) {
    KeyValueStore store;
    store.SetInt("a", 1);
    store.SetString("b", "x");
    EXPECT_TRUE(store.DeleteKey("a"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store.DeleteKey("never-there"));
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", 7), 7);
    EXPECT_TRUE(store.HasKey("b"));
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.SetInt("a", 2)); // still usable afterwards
    EXPECT_EQ(store.GetInt("a"), 2);
    // Save also succeeds on a store that was never given a file.
    EXPECT_TRUE(store.Save());
}

// One way to damage a store. The label becomes the suffix of the test's name, so it must be made
// of letters and digits.
struct CorruptCase {
    const char* label;
    // Leaves a damaged store file (and maybe side files) at the given path.
    void (*make)(const std::string& path);
};

// The bytes follow a fixed pattern, so a failure can be repeated: 0, then 239, then 478 & 0xff =
// 222. Starting with 0, the file lacks the header text that SQLite expects. The side log is junk
// too.
void GarbageBytes(const std::string& path) {
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += char((i * 7919) & 0xff);
    WriteAll(path, junk);
    WriteAll(path + "-wal", "not a log either");
}

// Builds a valid store, closes it, then overwrites everything past the first 4096 bytes. The file
// header survives, so the damage is not visible from the start of the file alone.
void DamagedTablePage(const std::string& path) {
    {
        KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        for (int i = 0; i < 200; ++i)
            store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    } // closing folds the log into the main file
    std::string bytes = ReadAll(path);
    // 200 values of 100 bytes come to 20000 bytes, above the 12288 required here. If the data were
    // still in the log, the main file would be too small and the loop would damage little or
    // nothing.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    for (size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = char(0xa5 ^ (i & 0xff));
    WriteAll(path, bytes);
}

// A sound SQLite file whose kv table has the columns name and data. The test expects the store to
// treat it like a damaged file and not write into it.
void ForeignTableLayout(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv(name TEXT, data BLOB)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

class CorruptStore : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptStore, IsMovedAsideAndAFreshStoreStarts) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    GetParam().make(path);
    // An ASSERT inside a helper returns from that helper only, so the test has to stop itself when
    // the setup failed.
    if (HasFatalFailure()) return;
    // Taken before Open, which moves the file away and starts a new one under the same path.
    const std::string original = ReadAll(path);

    ErrorCapture errors;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    // Starting afresh must still mean a store backed by a file, not a fall back to memory.
    EXPECT_FALSE(store.InMemory());
    EXPECT_EQ(store.GetInt("LastLevelKey", 1), 1);
    // DamagedTablePage wrote key0, so its absence shows that the new store begins without the old
    // rows.
    EXPECT_FALSE(store.HasKey("key0"));
    EXPECT_TRUE(store.SetInt("LastLevelKey", 4));

    auto aside = CorruptSiblings(dir, "prefs.db");
    // front() on an empty vector is undefined, so the test must stop here if nothing was moved
    // aside.
    ASSERT_FALSE(aside.empty());
    // The damaged file is kept byte for byte, under a dated name, for whoever wants to rescue it.
    EXPECT_TRUE(ReadAll(aside.front()) == original) << "the kept copy differs from the damaged file";
    EXPECT_TRUE(fs::path(aside.front()).filename().string().starts_with("prefs.db.corrupt-20"));
    EXPECT_TRUE(errors.Any(path) && errors.Any(aside.front())) << "error line must name both files";

    // Opened while the first store is still open, so the value has to be in the file without
    // waiting for a close.
    KeyValueStore again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.GetInt("LastLevelKey", 1), 4);
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptStore,
                         ::testing::Values(CorruptCase{"GarbageBytes", GarbageBytes},
                                           CorruptCase{"DamagedTablePage", DamagedTablePage},
                                           CorruptCase{"ForeignTableLayout", ForeignTableLayout}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(KeyValueStore, GarbageSideLogIsMovedWithItsFile) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    GarbageBytes(path);
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    auto aside = CorruptSiblings(dir, "prefs.db");
    ASSERT_FALSE(aside.empty());
    // The log keeps its "-wal" ending behind the new name, as SQLite pairs a log with its database
    // by file name.
    EXPECT_EQ(ReadAll(aside.front() + "-wal"), "not a log either");
    // The fresh store may have a log of its own at this path, so the check refuses only the old
    // content and not the file's existence.
    EXPECT_FALSE(fs::exists(path + "-wal") && ReadAll(path + "-wal") == "not a log either");
}

TEST(KeyValueStore, UnopenablePathIsLeftAloneAndTheStoreWorksInMemory) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    // A folder stands where the file should be, so no database can be opened there. Its child
    // shows later that the folder was neither emptied nor renamed.
    fs::create_directories(path + "/keep-me");
    ErrorCapture errors;
    KeyValueStore store;
    // False means that there is no file behind the store, not that it is unusable: the write and
    // read at the end still work.
    EXPECT_FALSE(store.Open(path));
    EXPECT_TRUE(store.InMemory());
    EXPECT_TRUE(fs::exists(path + "/keep-me"));
    EXPECT_TRUE(CorruptSiblings(dir, "prefs.db").empty());
    EXPECT_TRUE(errors.Any(path));
    EXPECT_TRUE(store.SetInt("a", 3));
    EXPECT_EQ(store.GetInt("a"), 3);
}

TEST(KeyValueStore, MissingFoldersAreCreated) {
    TempDir dir;
    const std::string path = dir / "a/b/prefs.db";
    KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    EXPECT_TRUE(store.SetInt("x", 1));
    EXPECT_TRUE(fs::exists(path));
}

TEST(KeyValueStore, WorkerThreadsMayWriteWhileTheMainThreadReads) {
    TempDir dir;
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir / "prefs.db"));
    std::vector<std::thread> workers;
    // The workers use separate key prefixes, so the final values do not depend on how they
    // interleave. The index is captured by value because the loop goes on changing it.
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&store, t] {
            for (int i = 0; i < 40; ++i)
                store.SetInt("t" + std::to_string(t) + "-" + std::to_string(i), i);
        });
    // The results are ignored, since timing decides whether the key exists yet. The point is to
    // read while writes are running.
    for (int i = 0; i < 200; ++i)
        store.GetInt("t0-0");
    // Joining first makes all 120 writes finish before they are checked, and keeps the threads
    // from outliving the store they refer to.
    for (auto& w : workers)
        w.join();
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(store.GetInt("t" + std::to_string(t) + "-" + std::to_string(i), -1), i);
}

// Another program holding the file: writes return at once, stay readable, are reported once and
// reach the file by themselves once the lock is gone.
TEST(KeyValueStore, WritesTheFileRefusesAreKeptAndRetriedInTheBackground) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    KeyValueStore store;
    std::vector<std::string> faults;
    // Set before Open, so a fault raised while opening would be counted too.
    store.SetFaultHandler([&](const std::string& reason) { faults.push_back(reason); });
    ASSERT_TRUE(store.Open(path));
    ASSERT_TRUE(store.SetInt("LastLevelKey", 3));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the write lock at once and not at the first write, so the store's
    // writes below find the file busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        ErrorCapture errors;
        for (int level = 4; level <= 6; ++level)
            EXPECT_FALSE(store.SetInt("LastLevelKey", level));
        // False says that the file has not taken the write. The value is held by the store, as the
        // reads below show.
        EXPECT_FALSE(store.SetString("name", "kept"));
        EXPECT_FALSE(store.DeleteKey("gone"));
        EXPECT_EQ(store.GetInt("LastLevelKey"), 6);
        EXPECT_EQ(store.GetString("name"), "kept");
        // Pending writes count by key: the three levels collapse into one entry, "name" is the
        // second and the deletion of "gone" the third, although that key never existed.
        EXPECT_EQ(store.PendingWrites(), 3u);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0], "another program holds the progress file");
        EXPECT_TRUE(errors.Any("Progress cannot be saved: another program holds the progress file (" + path));
        EXPECT_LE(errors.lines().size(), 2u) << "one write line and one fault line, not one per write";
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // No further write is made, so the store has to retry by itself. The loop ends as soon as
    // nothing is pending and gives up after 200 waits of 50 ms, at least 10 seconds.
    for (int i = 0; i < 200 && store.PendingWrites() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(store.PendingWrites(), 0u);
    // A separate store reads the file, as the first one would also answer from writes it merely
    // holds.
    KeyValueStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("LastLevelKey"), 6);
    EXPECT_EQ(reader.GetString("name"), "kept");
    // The retries made while the lock was held must not have reported the same fault again.
    EXPECT_EQ(faults.size(), 1u);
}

// A file that cannot be opened for writing still shows what it holds; nothing in it is touched.
TEST(KeyValueStore, AFileLockedAtOpenIsReadAndReportedNotTakenAsNew) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    {
        KeyValueStore first;
        ASSERT_TRUE(first.Open(path));
        ASSERT_TRUE(first.SetInt("LastLevelKey", 3));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // With a write-ahead log, an exclusive transaction alone would still let others read. The
    // exclusive locking mode keeps readers out as well, so Open meets a file it cannot use in the
    // ordinary way.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    KeyValueStore store;
    // A short wait, set before Open because that is the call that meets the lock.
    store.SetLockWait(std::chrono::milliseconds(20));
    std::vector<std::string> faults;
    store.SetFaultHandler([&](const std::string& reason) { faults.push_back(reason); });
    EXPECT_FALSE(store.Open(path));
    // The default is 1, so 3 can only come from the file. A locked file taken for a new one would
    // read as 1 and send the player back to the start.
    EXPECT_EQ(store.GetInt("LastLevelKey", 1), 3);
    EXPECT_EQ(faults.size(), 1u);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Shows that the failed Open left the stored value in place, neither replaced nor moved aside.
    KeyValueStore again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.GetInt("LastLevelKey", 1), 3);
}

TEST(KeyValueStore, AnEmptyFileIsNamedInALine) {
    TempDir dir;
    const std::string path = dir / "progress.db";
    WriteAll(path, "");
    std::vector<std::string> lines;
    // ErrorCapture keeps errors only, while this sink takes lines of every level. It refers to the
    // local vector, so it is removed before that goes out of scope.
    int sink = Log::AddSink([&](Log::Level, std::string_view line) { lines.emplace_back(line); });
    KeyValueStore store;
    // An empty file is accepted as a new store, so Open succeeds and the line is only a notice.
    EXPECT_TRUE(store.Open(path));
    Log::RemoveSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path + " is empty (0 bytes)"), std::string::npos);
}

TEST(PlayerPrefs, UsesTheDefaultStoreAndOpenMemoryStartsAfresh) {
    KeyValueStore::Default().OpenMemory();
    EXPECT_TRUE(KeyValueStore::Default().InMemory());
    EXPECT_TRUE(PlayerPrefs::SetString("adsInfor0", "{}"));
    EXPECT_TRUE(PlayerPrefs::SetFloat("f", 1.5f));
    EXPECT_EQ(KeyValueStore::Default().GetString("adsInfor0"), "{}");
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_TRUE(PlayerPrefs::Save());
    // A second call discards what was written since the first, even though Save returned true in
    // between.
    KeyValueStore::Default().OpenMemory();
    EXPECT_FALSE(PlayerPrefs::HasKey("adsInfor0"));
    EXPECT_EQ(PlayerPrefs::GetString("adsInfor0", "none"), "none");
}

// A program's own store takes the calls while it is installed; the default one is untouched and
// takes them again afterwards.
TEST(PlayerPrefs, AnInstalledStoreTakesTheCallsUntilThePreviousOneIsBack) {
    KeyValueStore::Default().OpenMemory();
    PlayerPrefs::SetInt("level", 3);
    KeyValueStore own;
    // Use returns the store it replaces. Keep it and put it back before the local store is
    // destroyed, since PlayerPrefs refers to the installed object itself.
    KeyValueStore* previous = PlayerPrefs::Use(&own);
    EXPECT_EQ(&PlayerPrefs::Store(), &own);
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    PlayerPrefs::SetInt("level", 9);
    EXPECT_EQ(own.GetInt("level"), 9);
    // Handing the previous store back returns the one being removed. Level then reads 3 again, as
    // the 9 went to the local store only.
    EXPECT_EQ(PlayerPrefs::Use(previous), &own);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
}

} // namespace
} // namespace lq
