#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lq {

/// Plain-text log lines at information, warning and error level. Thread-safe: services call it from
/// worker threads. The console (stderr) shows warnings and errors unless made verbose; the log file
/// (once `SetFile` is called) keeps every line with a timestamp and stays under a size cap; tests can
/// add a sink that sees every line.
class Log {
  public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(Level level, std::string_view line);

    /// Appends every later line to this file as well, with a UTC timestamp. When the file grows past
    /// `maxBytes` it is moved to "<path>.1" (replacing an older one) and a new file is started, so the
    /// log never takes more than about twice the cap. Empty closes the file.
    static void SetFile(const std::string& path, std::uintmax_t maxBytes = kDefaultMaxBytes);
    static std::string FilePath();
    static constexpr std::uintmax_t kDefaultMaxBytes = 1 << 20;
    /// Silences the console (the headless tools keep stderr for their own output), except for errors
    /// the log file set with SetFile could not take.
    static void SetQuiet(bool quiet);
    /// The console's lowest level (default Warning; --verbose makes it Info).
    static void SetConsoleLevel(Level level);
    /// Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace lq
