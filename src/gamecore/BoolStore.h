#pragma once
#include <string_view>

namespace lq {

/// Booleans in the persistent store, kept as the integers 1 and 0. Main thread.
class BoolStore {
  public:
    /// Stores 1 or 0 under `name`; false when the store could not take the write.
    static bool SetBool(std::string_view name, bool value);
    /// True only when the stored integer is exactly 1; an absent key reads as `defaultValue`.
    static bool GetBool(std::string_view name, bool defaultValue);
};

} // namespace lq
