#include "platform/storage/PlayerPrefs.h"

#include "platform/storage/KeyValueStore.h"

namespace lq {

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return KeyValueStore::Default().GetInt(key, defaultValue);
}
bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return KeyValueStore::Default().SetInt(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return KeyValueStore::Default().GetFloat(key, defaultValue);
}
bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return KeyValueStore::Default().SetFloat(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return KeyValueStore::Default().GetString(key, defaultValue);
}
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return KeyValueStore::Default().SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return KeyValueStore::Default().HasKey(key);
}
bool PlayerPrefs::DeleteKey(std::string_view key) {
    return KeyValueStore::Default().DeleteKey(key);
}
bool PlayerPrefs::DeleteAll() {
    return KeyValueStore::Default().DeleteAll();
}
bool PlayerPrefs::Save() {
    return KeyValueStore::Default().Save();
}

} // namespace lq
