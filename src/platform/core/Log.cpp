#include "platform/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>

namespace lq {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::uintmax_t maxBytes = Log::kDefaultMaxBytes;
    std::uintmax_t written = 0;
    bool quiet = false;
    Log::Level console = Log::Level::Warning;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};
LogState& State() {
    static LogState s;
    return s;
}

const char* Tag(Log::Level level) {
    switch (level) {
    case Log::Level::Error:
        return "[error] ";
    case Log::Level::Warning:
        return "[warning] ";
    case Log::Level::Info:
        break;
    }
    return "[info] ";
}

// Under the lock. Keeps the current file under the cap by moving it aside once it is full.
void OpenFile(LogState& s) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(s.path, ec);
    if (ec) size = 0;
    if (size >= s.maxBytes) {
        std::filesystem::rename(s.path, s.path + ".1", ec);
        size = 0;
    }
    s.file = std::fopen(s.path.c_str(), "a");
    s.written = size;
    // A folder the player cannot write to must not swallow the log: say so where it can be seen.
    if (!s.file)
        std::fprintf(stderr, "[warning] Log: cannot open %s (%s); lines go to the console only\n",
                     s.path.c_str(), std::strerror(errno));
}
} // namespace

void Log::Info(std::string_view line) {
    Write(Level::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(Level::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(Level::Error, line);
}

void Log::Write(Level level, std::string_view line) {
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        const char* tag = Tag(level);
        const bool toConsole = !s.quiet && level >= s.console;
        if (toConsole) std::fprintf(stderr, "%s%.*s\n", tag, int(line.size()), line.data());
        bool inFile = false;
        if (s.file) {
            std::time_t now = std::time(nullptr);
            std::tm utc{};
            gmtime_r(&now, &utc);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
            int n = std::fprintf(s.file, "%s%s%.*s\n", stamp, tag, int(line.size()), line.data());
            inFile = std::fflush(s.file) == 0 && n > 0;
            if (!inFile) std::clearerr(s.file); // a full disk may take the next line again
            if (n > 0) s.written += std::uintmax_t(n);
            if (s.written >= s.maxBytes) {
                std::fclose(s.file);
                s.file = nullptr;
                OpenFile(s);
            }
        }
        // An error meant for a log file that did not take it (no folder, a full disk) still shows,
        // even when the console is quiet.
        if (!toConsole && !inFile && !s.path.empty() && level == Level::Error)
            std::fprintf(stderr, "%s%.*s\n", tag, int(line.size()), line.data());
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks)
        sink(level, line);
}

void Log::SetFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.maxBytes = maxBytes > 0 ? maxBytes : kDefaultMaxBytes;
    if (!path.empty()) OpenFile(s);
}

std::string Log::FilePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.file ? s.path : std::string();
}

void Log::SetQuiet(bool quiet) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

void Log::SetConsoleLevel(Level level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console = level;
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

} // namespace lq
