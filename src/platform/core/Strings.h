#pragma once
#include <string>
#include <string_view>

namespace lq {

/// The game's string helpers.
namespace Strings {
/// `s` without leading and trailing white space (ASCII: space, tab, new line, CR, FF, VT).
std::string Trim(std::string_view s);
} // namespace Strings

} // namespace lq
