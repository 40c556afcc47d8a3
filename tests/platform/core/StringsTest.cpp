/*
 * Checks time formatting on one fixed instant, in UTC and in the machine's own zone, then with an
 * empty and an overlong format.
 */
#include "platform/core/Strings.h"

#include <gtest/gtest.h>

namespace lq {
namespace {

TEST(Strings, FormatTimeWritesTheZoneAskedForAndNothingPastItsRoom) {
    // 2021-03-04 05:06:07 UTC.
    const std::time_t t = 1614834367;
    EXPECT_EQ(Strings::FormatTime(t, "%Y-%m-%d %H:%M:%S UTC", Strings::Zone::Utc), "2021-03-04 05:06:07 UTC");
    std::tm local{};
    localtime_r(&t, &local);
    // localtime_r supplies the expected hour, so this holds in whatever zone the machine uses;
    // to_string gives "5", hence the added zero.
    EXPECT_EQ(Strings::FormatTime(t, "%H", Strings::Zone::Local),
              (local.tm_hour < 10 ? "0" : "") + std::to_string(local.tm_hour));
    EXPECT_EQ(Strings::FormatTime(t, "", Strings::Zone::Utc), "");
    const std::string tooLong(80, 'x');
    EXPECT_EQ(Strings::FormatTime(t, tooLong.c_str(), Strings::Zone::Utc), "") << "no half-written text";
}

} // namespace
} // namespace lq
