#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lq {

/// Limits for JSON that comes from outside the program (servers, inbox files, stored text, templates).
struct JsonLimits {
    std::size_t maxBytes = std::size_t(1) << 20;
    /// Arrays and objects nested deeper than this are refused (printing or walking a document
    /// recurses, so an unbounded one could exhaust the stack).
    int maxDepth = 64;
};

/// Parses `text` into `out` within `limits`. On refusal (too large, too deep, not valid JSON, a
/// number beyond double range) returns false, leaves `out` as it was and sets `error` to one line:
/// what is wrong and where ("nested deeper than 64 levels at /a/0/b", "not valid JSON (at line 3,
/// column 7: …)"). Never throws.
bool ParseBoundedJson(std::string_view text, nlohmann::json& out, std::string& error,
                      const JsonLimits& limits = {});

/// Reads at most `limits.maxBytes` of the file at `path` and parses it as ParseBoundedJson does.
/// `error` names nothing but the fault; callers add the file name.
bool ReadBoundedJsonFile(const std::string& path, nlohmann::json& out, std::string& error,
                         const JsonLimits& limits = {});

/// One JSON pointer token: "~" as "~0", "/" as "~1".
std::string JsonPointerToken(const std::string& key);

/// Whether `v` is a number that stays finite when stored as a float.
bool FitsFloat(const nlohmann::json& v);

} // namespace lq
