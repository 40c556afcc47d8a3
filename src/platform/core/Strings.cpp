/*
 * Trims white space and writes times as text, returning new strings.
 */
#include "platform/core/Strings.h"

#include <cctype>

namespace lq::Strings {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    // The cast matters: isspace is undefined for negative char values.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string FormatTime(std::time_t t, const char* format, Zone zone) {
    std::tm parts{};
    if (zone == Zone::Utc)
        gmtime_r(&t, &parts);
    else
        localtime_r(&t, &parts);
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, format, &parts);
    // strftime returns 0 when the text does not fit, giving an empty string.
    return std::string(buf, n);
}

} // namespace lq::Strings
