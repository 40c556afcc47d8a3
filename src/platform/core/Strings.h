#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace lq {

/// The game's string helpers.
namespace Strings {
/// `s` without leading and trailing white space (ASCII: space, tab, new line, CR, FF, VT).
std::string Trim(std::string_view s);
/// The moment `t` written with strftime's `format` (at most 63 characters of output), in local time
/// or in UTC.
enum class Zone { Local, Utc };
std::string FormatTime(std::time_t t, const char* format, Zone zone);
} // namespace Strings

} // namespace lq
