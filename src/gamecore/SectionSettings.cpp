/*
 * Reads and writes progress through PlayerPrefs and the sound switch through BoolStore, each under
 * a fixed key.
 */
#include "gamecore/SectionSettings.h"

#include "gamecore/BoolStore.h"
#include "platform/storage/PlayerPrefs.h"

namespace lq {

int SectionSettings::LastLevel() {
    return PlayerPrefs::GetIntInRange(LastLevelKey, 1, TotalLevel, 1);
}
void SectionSettings::SetLastLevel(int level) {
    PlayerPrefs::SetInt(LastLevelKey, level);
}

int SectionSettings::CurrentLevel() {
    // LastLevel() is evaluated first, as the fallback: with no current level stored and 12 as the
    // last level, this gives 12.
    return PlayerPrefs::GetIntInRange(CurrentLevelkey, 1, TotalLevel, LastLevel());
}
void SectionSettings::SetCurrentLevel(int level) {
    PlayerPrefs::SetInt(CurrentLevelkey, level);
}

bool SectionSettings::SoundEnable() {
    return BoolStore::GetBool(SoundKey, true);
}
void SectionSettings::SetSoundEnable(bool enable) {
    BoolStore::SetBool(SoundKey, enable);
}

} // namespace lq
