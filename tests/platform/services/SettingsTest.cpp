/*
 * Exercises the process-wide settings store from its inputs (command line, direct sets and a JSON
 * file) through typed reads to merging values back into the file. The fixture empties the store
 * and attaches a log sink that sorts errors and warnings into two lists, so a test can check both
 * what was stored and how often a problem was reported. Values already in the store win over the
 * file, so a test that loads afresh has to clear the store first; the captured lines are cleared
 * separately.
 */
#include "platform/services/TempDir.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>

namespace {

using lq::Settings;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::Clear();
        sink_ = lq::Log::AddSink([this](lq::Log::Level level, std::string_view line) {
            // The line arrives as a view, so it is copied into a string that outlives the call.
            // Levels other than these two are ignored.
            if (level == lq::Log::Level::Error) errors_.push_back(std::string(line));
            if (level == lq::Log::Level::Warning) warnings_.push_back(std::string(line));
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture. Left attached, it would write into destroyed
        // lists at the next log line.
        lq::Log::RemoveSink(sink_);
        Settings::Clear();
    }
    int sink_ = 0;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

TEST_F(SettingsTest, CommandLineSetsAreTakenOutOfTheArguments) {
    const char* argv[] = {
        "larkenquest", "--set",   "ads.fill=0.5", "--headless", "--set=remoteconfig.url=http://h/c?a=b",
        "--set",       "novalue", "--set",        "=x",         "--data-dir",
        "/tmp/d"};
    // Of the 11 arguments, 7 are consumed: two for each separate --set, even when its pair is
    // malformed, and one for the --set= form. The other 4 keep their order, with the program name
    // first.
    auto rest = Settings::ParseArgs(int(std::size(argv)), argv);
    EXPECT_EQ(rest, (std::vector<std::string>{"larkenquest", "--headless", "--data-dir", "/tmp/d"}));
    EXPECT_EQ(Settings::GetString("ads.fill"), "0.5");
    EXPECT_EQ(Settings::GetString("remoteconfig.url"), "http://h/c?a=b") << "only the first '=' splits";
    EXPECT_EQ(errors_.size(), 2u) << "'novalue' and '=x' are reported";
    // Four sets were given, but the two malformed ones store nothing, not even an empty key.
    EXPECT_EQ(Settings::All().size(), 2u);
}

TEST_F(SettingsTest, TypedReadsFallBackToTheDefaultAndReportABadValueOnce) {
    // Values are kept as text and interpreted on reading. The spaces around 2.5 do no harm, and
    // "Off" with a capital counts as false, not as a bad value.
    Settings::Set("f", " 2.5 ");
    Settings::Set("i", "42");
    Settings::Set("b", "Off");
    Settings::Set("badf", "fast");
    // An integer read does not cut 3.5 down to 3; it treats the text as bad and gives the default,
    // 7.
    Settings::Set("badi", "3.5");
    Settings::Set("badb", "maybe");
    EXPECT_FLOAT_EQ(Settings::GetFloat("f", 0), 2.5f);
    EXPECT_EQ(Settings::GetInt("i", 0), 42);
    EXPECT_FALSE(Settings::GetBool("b", true));
    // A missing key gives the default silently; only a value that is present but unreadable is an
    // error.
    EXPECT_FLOAT_EQ(Settings::GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(Settings::GetString("missing", "d"), "d");
    EXPECT_TRUE(errors_.empty());
    // Three rounds over three bad keys make nine failed reads, yet only three error lines.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Settings::GetFloat("badf", 1.0f), 1.0f);
        EXPECT_EQ(Settings::GetInt("badi", 7), 7);
        EXPECT_TRUE(Settings::GetBool("badb", true));
    }
    ASSERT_EQ(errors_.size(), 3u) << "one line per bad key, not per read";
    EXPECT_NE(errors_[0].find("badf"), std::string::npos);
}

TEST_F(SettingsTest, FileFillsWhatTheCommandLineLeftOpen) {
    lqtest::TempDir dir;
    std::string file = dir / Settings::kFileName;
    lqtest::TempDir::Write(file, R"({"ads.fill": 0.25, "ads.reward.fail": true, "share.dir": "/p",
                                     "ads.seed": 9, "nested": {"x": 1}})");
    // Must come before LoadFile, which fills only keys that are still absent: the 3 set here stays
    // and the file's 9 is ignored.
    Settings::Set("ads.seed", "3"); // from the command line
    EXPECT_TRUE(Settings::LoadFile(file));
    EXPECT_FLOAT_EQ(Settings::GetFloat("ads.fill", 1), 0.25f);
    EXPECT_TRUE(Settings::GetBool("ads.reward.fail", false));
    EXPECT_EQ(Settings::GetString("share.dir"), "/p");
    EXPECT_EQ(Settings::GetInt("ads.seed", 0), 3);
    // The nested object is skipped and reported, while the plain values around it load and
    // LoadFile still returns true.
    EXPECT_FALSE(Settings::Has("nested"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("nested"), std::string::npos);
}

TEST_F(SettingsTest, BrokenOrMissingFileChangesNothing) {
    lqtest::TempDir dir;
    Settings::Set("keep", "1");
    // The first text is cut off in the middle; the other two are valid JSON, but their top level
    // is not an object.
    for (const char* text : {"{\"a\": ", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(text);
        lqtest::TempDir::Write(dir / "s.json", text);
        errors_.clear();
        EXPECT_FALSE(Settings::LoadFile(dir / "s.json"));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find("s.json"), std::string::npos) << "the line names the file";
        EXPECT_EQ(Settings::All(), (std::map<std::string, std::string>{{"keep", "1"}}));
    }
    errors_.clear();
    EXPECT_FALSE(Settings::LoadFile(dir / "absent.json"));
    EXPECT_TRUE(errors_.empty()) << "the settings file is optional";
}

TEST_F(SettingsTest, AFileThatCannotBeTakenWholeKeepsWhatItCanAndIsMendedOnTheNextWrite) {
    struct Case {
        const char* text;
        std::map<std::string, std::string> readable; // what the game takes from the file
        int width;                                   // the window width a start reads (0: fit the screen)
        std::size_t lines;                           // error lines, each naming the file
        bool mended;                                 // written anew, the old text kept aside
    };
    // A file is mended when its shape is wrong: broken JSON, no object at the top, or entries that
    // are lists, null or objects. Three such entries share one error line. Text like "wide" has an
    // acceptable shape, so it loads, fails only when read as a number, and the file is not set
    // aside.
    const Case cases[] = {
        {"[]", {}, 0, 1, true},
        {"3", {}, 0, 1, true},
        {"\"x\"", {}, 0, 1, true},
        {"null", {}, 0, 1, true},
        {"{\"ads.fill\": ", {}, 0, 1, true},
        {R"({"ads.fill": 0.5, "window.width": [800], "window.height": null, "x": {"y": 1}})",
         {{"ads.fill", "0.5"}},
         0,
         1,
         true},
        {R"({"ads.fill": 0.5, "window.width": "wide", "window.fullscreen": "maybe"})",
         {{"ads.fill", "0.5"}, {"window.width", "wide"}, {"window.fullscreen", "maybe"}},
         0,
         2,
         false},
        {R"({"ads.fill": 0.5, "window.width": 100})",
         {{"ads.fill", "0.5"}, {"window.width", "100"}},
         100,
         0,
         false},
    };
    const nlohmann::json window = {
        {"window.width", 540}, {"window.height", 960}, {"window.fullscreen", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lqtest::TempDir dir;
        const std::string file = dir / Settings::kFileName;
        lqtest::TempDir::Write(file, c.text);
        Settings::Clear();
        errors_.clear();
        warnings_.clear();

        // The result is not checked because the rows differ: a file without a top-level object is
        // refused, while a partly readable one still loads.
        Settings::LoadFile(file);
        EXPECT_EQ(Settings::All(), c.readable);
        // These reads must come before the error count. In the "wide" and "maybe" row, loading
        // reports nothing and each of the two reads adds a line, which still has to name the file.
        EXPECT_EQ(Settings::GetInt("window.width", 0), c.width);
        EXPECT_FALSE(Settings::GetBool("window.fullscreen", false));
        EXPECT_EQ(errors_.size(), c.lines);
        for (auto& line : errors_)
            EXPECT_NE(line.find(file), std::string::npos) << "the line names the file: " << line;

        ASSERT_TRUE(Settings::MergeIntoFile(file, window));
        nlohmann::json written = nlohmann::json::parse(lqtest::TempDir::Read(file));
        ASSERT_TRUE(written.is_object());
        for (auto& [key, value] : window.items())
            EXPECT_EQ(written[key], value) << key;
        if (c.readable.count("ads.fill")) {
            EXPECT_EQ(written["ads.fill"], 0.5) << "what was readable stays";
        }
        // The three window keys plus ads.fill, if it was readable, make 4 or 3 entries. An old
        // window.width is replaced, not added, and unreadable entries such as x are gone.
        EXPECT_EQ(written.size(), window.size() + c.readable.count("ads.fill"));
        EXPECT_EQ(std::filesystem::exists(file + ".broken"), c.mended);
        if (c.mended) {
            EXPECT_EQ(lqtest::TempDir::Read(file + ".broken"), c.text) << "the old file is kept whole";
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_NE(warnings_[0].find(file + ".broken"), std::string::npos);
        }

        // The next start reads the whole file without a word.
        Settings::Clear();
        errors_.clear();
        // Without the clear above, values from the first load would win over the file, and the
        // last row would read 100 instead of 540.
        EXPECT_TRUE(Settings::LoadFile(file));
        EXPECT_EQ(Settings::GetInt("window.width", 0), 540);
        EXPECT_TRUE(Settings::GetBool("window.fullscreen", false));
        EXPECT_TRUE(errors_.empty());
    }
}

TEST_F(SettingsTest, WritesLeaveAFileThatCannotBeReadAsItIs) {
    lqtest::TempDir dir;
    const std::string missing = dir / Settings::kFileName;
    // A missing file is no obstacle: it is created with just the merged values.
    EXPECT_TRUE(Settings::MergeIntoFile(missing, {{"window.width", 540}}));
    EXPECT_EQ(nlohmann::json::parse(lqtest::TempDir::Read(missing)), (nlohmann::json{{"window.width", 540}}));

    const std::string folder = dir / "folder.json";
    // A folder at the path can neither be read nor replaced as a settings file, so the merge has
    // to fail and leave it in place.
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(Settings::MergeIntoFile(folder, {{"window.width", 540}}));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The count covers both merges, so creating the missing file gave no warning.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(folder), std::string::npos);
}

} // namespace
