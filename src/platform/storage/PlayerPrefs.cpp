/*
 * Forwards each static settings call to one key-value store, looked up again on every call: the
 * one installed through Use, or the default while none is installed.
 */
#include "platform/storage/PlayerPrefs.h"

#include "platform/storage/KeyValueStore.h"

#include <atomic>

namespace lq {
namespace {
std::atomic<KeyValueStore*> gStore{nullptr};
} // namespace

// Loads the pointer once, so the null test and the dereference see the same value even if Use
// swaps it in between.
KeyValueStore& PlayerPrefs::Store() {
    KeyValueStore* s = gStore.load();
    return s ? *s : KeyValueStore::Default();
}

// The swap and the read of the old pointer are one atomic step; passing the returned pointer back
// to Use undoes the installation.
KeyValueStore* PlayerPrefs::Use(KeyValueStore* store) {
    return gStore.exchange(store);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
int PlayerPrefs::GetIntInRange(std::string_view key, int lo, int hi, int defaultValue) {
    return Store().GetIntInRange(key, lo, hi, defaultValue);
}
bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return Store().SetInt(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return Store().SetFloat(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
bool PlayerPrefs::DeleteKey(std::string_view key) {
    return Store().DeleteKey(key);
}
bool PlayerPrefs::DeleteAll() {
    return Store().DeleteAll();
}
bool PlayerPrefs::Save() {
    return Store().Save();
}

} // namespace lq
