#include "platform/services/TempDir.h"

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using lq::Settings;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Settings::Clear();
        sink_ = lq::Log::AddSink([this](lq::Log::Level level, std::string_view line) {
            if (level == lq::Log::Level::Error) errors_.push_back(std::string(line));
        });
    }
    void TearDown() override {
        lq::Log::RemoveSink(sink_);
        Settings::Clear();
    }
    int sink_ = 0;
    std::vector<std::string> errors_;
};

TEST_F(SettingsTest, CommandLineSetsAreTakenOutOfTheArguments) {
    const char* argv[] = {
        "larkenquest", "--set",   "ads.fill=0.5", "--headless", "--set=remoteconfig.url=http://h/c?a=b",
        "--set",       "novalue", "--set",        "=x",         "--data-dir",
        "/tmp/d"};
    auto rest = Settings::ParseArgs(int(std::size(argv)), argv);
    EXPECT_EQ(rest, (std::vector<std::string>{"larkenquest", "--headless", "--data-dir", "/tmp/d"}));
    EXPECT_EQ(Settings::GetString("ads.fill"), "0.5");
    EXPECT_EQ(Settings::GetString("remoteconfig.url"), "http://h/c?a=b") << "only the first '=' splits";
    EXPECT_EQ(errors_.size(), 2u) << "'novalue' and '=x' are reported";
    EXPECT_EQ(Settings::All().size(), 2u);
}

TEST_F(SettingsTest, TypedReadsFallBackToTheDefaultAndReportABadValueOnce) {
    Settings::Set("f", " 2.5 ");
    Settings::Set("i", "42");
    Settings::Set("b", "Off");
    Settings::Set("badf", "fast");
    Settings::Set("badi", "3.5");
    Settings::Set("badb", "maybe");
    EXPECT_FLOAT_EQ(Settings::GetFloat("f", 0), 2.5f);
    EXPECT_EQ(Settings::GetInt("i", 0), 42);
    EXPECT_FALSE(Settings::GetBool("b", true));
    EXPECT_FLOAT_EQ(Settings::GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(Settings::GetString("missing", "d"), "d");
    EXPECT_TRUE(errors_.empty());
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
    Settings::Set("ads.seed", "3"); // from the command line
    EXPECT_TRUE(Settings::LoadFile(file));
    EXPECT_FLOAT_EQ(Settings::GetFloat("ads.fill", 1), 0.25f);
    EXPECT_TRUE(Settings::GetBool("ads.reward.fail", false));
    EXPECT_EQ(Settings::GetString("share.dir"), "/p");
    EXPECT_EQ(Settings::GetInt("ads.seed", 0), 3);
    EXPECT_FALSE(Settings::Has("nested"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("nested"), std::string::npos);
}

TEST_F(SettingsTest, BrokenOrMissingFileChangesNothing) {
    lqtest::TempDir dir;
    Settings::Set("keep", "1");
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

} // namespace
