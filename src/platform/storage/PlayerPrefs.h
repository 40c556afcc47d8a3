#pragma once
#include <string>
#include <string_view>

namespace lq {

class KeyValueStore;

/// The game's persistent settings: static calls on the installed store (a program's own, see
/// Use), else on KeyValueStore::Default(), which stays in memory until someone opens its file.
/// Safe from any thread; not from static destructors. Setters return false when the value could
/// not be stored (the failure is logged).
class PlayerPrefs {
  public:
    /// The store the calls go to.
    static KeyValueStore& Store();
    /// Makes `store` (null: KeyValueStore::Default()) the one the calls go to and returns the one
    /// installed before. The caller keeps `store` alive, and no other thread writes, until it puts
    /// the previous one back.
    static KeyValueStore* Use(KeyValueStore* store);

    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool SetInt(std::string_view key, int value);
    /// KeyValueStore::GetIntInRange on the default store: the value clamped into lo..hi, repaired in
    /// the store (and logged once) when it was not.
    static int GetIntInRange(std::string_view key, int lo, int hi, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    /// Every write is durable when it returns; this only compacts the store's log.
    static bool Save();
};

} // namespace lq
