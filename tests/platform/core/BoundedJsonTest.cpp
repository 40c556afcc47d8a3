/*
 * Feeds JSON text and files to the readers that limit size and nesting, and checks both sides of
 * each limit. Refused text must give a one-line reason and leave the caller's value alone; text
 * exactly at a limit must be read. The last test checks which parsed values count as fitting a
 * float.
 */
#include "platform/core/BoundedJson.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lq {
namespace {

TEST(BoundedJson, RefusesWithOneLineThatSaysWhereAndKeepsTheOldValue) {
    struct Case {
        const char* label;
        std::string text;
        // Byte limit first, then nesting limit; {} takes the defaults, which allow 64 levels.
        JsonLimits limits;
        // A part of the message that must appear. With 4 levels allowed, the outer object is level
        // 1, /a is 2, /a/1 is 3, /a/1/b is 4, and /a/1/b/0 is the one refused. In such a path a
        // slash inside a key is written ~1 and a tilde ~0.
        const char* error;
    } const cases[] = {
        {"nested 100,000 deep",
         std::string(100000, '[') + std::string(100000, ']'),
         {},
         "nested deeper than 64 levels at /0/0/0/0"},
        {"deep inside an object",
         R"({"a": [1, {"b": [[[]]]}]})",
         {1 << 20, 4},
         "nested deeper than 4 levels at /a/1/b/0"},
        {"too large", std::string(2000, ' ') + "{}", {1000, 64}, "larger than 1000 bytes"},
        {"beyond double range",
         R"({"x": [0, -1e400]})",
         {},
         "not valid JSON (number overflow parsing '-1e400') at /x/1"},
        {"syntax", R"({"a": tru})", {}, "not valid JSON (parse error at line 1, column 10"},
        {"trailing text", "{} {}", {}, "not valid JSON (parse error at line 1, column 4"},
        {"empty", "", {}, "not valid JSON (parse error at line 1, column 1"},
        {"key with a slash", R"({"a/b": {"~": [}})", {}, "at /a~1b/~0"},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a reader which clears or half fills its output on failure is
        // caught.
        nlohmann::json out = {{"old", 1}};
        std::string error;
        EXPECT_FALSE(ParseBoundedJson(c.text, out, error, c.limits)) << c.label;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.label << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.label;
        EXPECT_LT(error.size(), 400u) << c.label;
        EXPECT_EQ(out, (nlohmann::json{{"old", 1}})) << c.label;
    }
}

TEST(BoundedJson, ReadsDocumentsAtTheLimits) {
    nlohmann::json out;
    std::string error;
    // Exactly 64 arrays; the number inside them does not count as a level.
    std::string deep = std::string(64, '[') + "1" + std::string(64, ']');
    ASSERT_TRUE(ParseBoundedJson(deep, out, error)) << error;
    EXPECT_EQ(out.dump(), deep);
    ASSERT_TRUE(ParseBoundedJson(R"({"a": [1, 2.5, "x", null, true, {"b": -3}]})", out, error)) << error;
    EXPECT_EQ(out["a"][5]["b"], -3);
    // Two bytes and one level, so both limits are met exactly.
    EXPECT_TRUE(ParseBoundedJson("{}", out, error, {2, 1}));
}

TEST(BoundedJson, FileReaderStopsAtTheSizeLimitAndNamesMissingFiles) {
    auto path =
        std::filesystem::temp_directory_path() / ("lq-bounded-" + std::to_string(::getpid()) + ".json");
    {
        std::ofstream f(path);
        // 300,002 bytes: too many for the limit of 100,000 given below, but within the default
        // used after it.
        f << "[" << std::string(300000, ' ') << "]";
    }
    nlohmann::json out;
    std::string error;
    EXPECT_FALSE(ReadBoundedJsonFile(path.string(), out, error, {100000, 64}));
    // Compared whole: the reader gives only the reason, so a caller that wants the path in the
    // message has to add it.
    EXPECT_EQ(error, "larger than 100000 bytes");
    EXPECT_TRUE(ReadBoundedJsonFile(path.string(), out, error)) << error;
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadBoundedJsonFile(path.string(), out, error));
    EXPECT_EQ(error, "cannot be opened");
}

TEST(BoundedJson, FitsFloatRefusesWhatAFloatCannotHold) {
    // The range counts, not the precision: 1e-50 becomes zero in a float and the largest 64-bit
    // integer is rounded, yet both fit. The largest float is about 3.403e38, between the 3.4e38
    // here and the 3.5e38 below.
    for (const char* ok : {"0", "-3", "1.5", "3.4e38", "-3.4e38", "1e-50", "9223372036854775807"})
        EXPECT_TRUE(FitsFloat(nlohmann::json::parse(ok))) << ok;
    // Strings and booleans are not converted, even when they look like numbers.
    for (const char* bad : {"3.5e38", "-1e300", "\"1\"", "null", "true", "[1]"})
        EXPECT_FALSE(FitsFloat(nlohmann::json::parse(bad))) << bad;
}

} // namespace
} // namespace lq
