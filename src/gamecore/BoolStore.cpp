/*
 * Maps booleans to PlayerPrefs integers and back.
 */
#include "gamecore/BoolStore.h"

#include "platform/storage/PlayerPrefs.h"

namespace lq {

bool BoolStore::SetBool(std::string_view name, bool value) {
    return PlayerPrefs::SetInt(name, value ? 1 : 0);
}

bool BoolStore::GetBool(std::string_view name, bool defaultValue) {
    // The default goes through the same mapping. A stored 2 reads as false even when the default
    // is true.
    return PlayerPrefs::GetInt(name, defaultValue ? 1 : 0) == 1;
}

} // namespace lq
