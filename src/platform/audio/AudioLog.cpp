#include "platform/audio/AudioLog.h"

namespace lq {

namespace {
constexpr size_t kKeep = 4096;
std::vector<AudioLogEntry>& Log() {
    static std::vector<AudioLogEntry> entries;
    return entries;
}
} // namespace

const std::vector<AudioLogEntry>& AudioLog::Entries() {
    return Log();
}

void AudioLog::Clear() {
    Log().clear();
}

void AudioLog::Record(AudioLogEntry entry) {
    auto& l = Log();
    // A long session must not grow without bound; drop the older half at once.
    if (l.size() >= kKeep) l.erase(l.begin(), l.begin() + kKeep / 2);
    l.push_back(std::move(entry));
}

int AudioLog::Count(const std::string& clip) {
    int n = 0;
    for (auto& e : Log())
        if (e.clip == clip) ++n;
    return n;
}

} // namespace lq
