/*
 * Names and sweeps the temporary files that hold downloads until they are complete. A temporary's
 * name carries the writer's process id, and the sweep reads that id back to tell whether the
 * writer may still be at work. The writing and parsing sides therefore share one name format and
 * must change together. The sweep keeps its hands off anything whose name does not parse.
 */
#include "crosspromo/VideoCache.h"

#include "platform/core/Log.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>

namespace lq::VideoCache {
namespace fs = std::filesystem;

namespace {
constexpr std::string_view kMarker = ".tmp-";

// The process id of a temporary's name (".name.tmp-PID" or ".name.tmp-PID-N"), or 0 when the name
// is not one of ours.
long PidOf(const std::string& name) {
    // ".cache4.mp4.tmp-812-dl3" gives 812: the number is read after the last marker, and "-dl3"
    // passes as the counter. ".tmp-812" gives 0, because the marker sits at index 0 with no file
    // name before it.
    if (name.size() < 2 || name[0] != '.') return 0;
    const size_t at = name.rfind(kMarker);
    if (at == std::string::npos || at == 0) return 0;
    const char* first = name.data() + at + kMarker.size();
    const char* last = name.data() + name.size();
    long pid = 0;
    auto [ptr, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || pid <= 0) return 0;
    if (ptr != last) {
        // "-N": a counter of letters and digits, and nothing else.
        if (*ptr != '-' || ptr + 1 == last) return 0;
        for (const char* c = ptr + 1; c != last; ++c)
            if (!std::isalnum(static_cast<unsigned char>(*c))) return 0;
    }
    return pid;
}

bool Running(long pid) {
    // Signal 0 delivers nothing and only tests that the process exists. EPERM means it exists but
    // belongs to another user, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

std::string TemporaryFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const fs::path target(path);
    // The temporary stays in the target's own folder, so a later rename does not cross file
    // systems. The atomic counter keeps names distinct when several threads of this process ask at
    // once.
    return (target.parent_path() / ("." + target.filename().string() + std::string(kMarker) +
                                    std::to_string(::getpid()) + "-dl" + std::to_string(counter++)))
        .string();
}

int RemoveStaleTemporaries(const std::string& folder) {
    std::error_code ec;
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
    const long self = long(::getpid());
    int removed = 0;
    // A missing or unreadable folder sets ec, so the loop never starts and the result is 0.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long pid = PidOf(name);
        if (pid == 0 || !it->is_regular_file(ec)) continue;
        const bool old = it->last_write_time(ec) < dayAgo;
        // Age overrides the process check because ids are reused: a day-old file may carry the
        // number of an unrelated live process. Younger files of this process or of another live
        // one stay.
        if (!old && (pid == self || Running(pid))) continue;
        if (fs::remove(it->path(), ec)) ++removed;
    }
    if (removed > 0)
        Log::Info("Removed " + std::to_string(removed) + " unfinished download" + (removed == 1 ? "" : "s") +
                  " left in " + folder);
    return removed;
}

} // namespace lq::VideoCache
