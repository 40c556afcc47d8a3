#pragma once

namespace lq {

/// The player's progress and the sound switch, read from and written to the persistent store on
/// every call (no caching). Level numbers are written as given; callers clamp them. A stored level
/// outside 1..TotalLevel (or not a number) reads clamped and is repaired in the store. Main thread.
class SectionSettings {
  public:
    static constexpr const char* LastLevelKey = "LastLevelKey";
    static constexpr const char* CurrentLevelkey = "CurrentLevelKey";
    static constexpr const char* SoundKey = "SoundKey";
    /// Levels are numbered 1 to TotalLevel.
    static constexpr int TotalLevel = 80;

    /// Highest unlocked level; 1 on a fresh install.
    static int LastLevel();
    static void SetLastLevel(int level);
    /// Level loaded at the next launch; follows LastLevel until it has been written once.
    static int CurrentLevel();
    static void SetCurrentLevel(int level);
    /// Music and sound effects on; true on a fresh install.
    static bool SoundEnable();
    static void SetSoundEnable(bool enable);
};

} // namespace lq
