#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace lq {

/// Plain-text log lines at information and error level. Thread-safe: services call it from worker
/// threads. Lines go to stderr (and to a file once `SetFile` is called); tests can add a sink.
class Log {
  public:
    enum class Level { Info, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);
    static void Write(Level level, std::string_view line);

    /// Appends every later line to this file as well (the data folder's log).
    static void SetFile(const std::string& path);
    /// Silences stderr (the headless driver keeps stdout/stderr for its own output).
    static void SetQuiet(bool quiet);
    /// Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace lq
