#pragma once
#include <string>
#include <vector>

namespace lq {

/// One sound started by an AudioSource.
struct AudioLogEntry {
    std::string source; ///< name of the source's object
    std::string clip;   ///< clip name (file stem)
    bool oneShot = false;
    float volume = 1; ///< effective volume: source volume × one-shot scale
    double time = 0;  ///< game time (Time::timeAsDouble()) when it started
};

/// Record of every sound started, kept in memory (the newest 4096), so tests and the headless
/// driver can tell what was heard without a sound card. Main thread only.
class AudioLog {
  public:
    static const std::vector<AudioLogEntry>& Entries();
    static void Clear();
    static void Record(AudioLogEntry entry);
    /// How many entries played `clip` (any source).
    static int Count(const std::string& clip);
};

} // namespace lq
