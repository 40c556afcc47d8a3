#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace lq {
namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool quiet = false;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};
LogState& State() {
    static LogState s;
    return s;
}
} // namespace

void Log::Info(std::string_view line) {
    Write(Level::Info, line);
}
void Log::Error(std::string_view line) {
    Write(Level::Error, line);
}

void Log::Write(Level level, std::string_view line) {
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        const char* tag = level == Level::Error ? "[error] " : "[info] ";
        if (!s.quiet) std::fprintf(stderr, "%s%.*s\n", tag, int(line.size()), line.data());
        if (s.file) {
            std::fprintf(s.file, "%s%.*s\n", tag, int(line.size()), line.data());
            std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks)
        sink(level, line);
}

void Log::SetFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetQuiet(bool quiet) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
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
