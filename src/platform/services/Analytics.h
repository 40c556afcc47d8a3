#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace lq {

/// Stand-in for the analytics service: every call becomes one JSON line in the log file
/// (<data folder>/analytics.jsonl, set by the program) and an entry in memory. Thread-safe.
class Analytics {
  public:
    struct Record {
        double t = 0;      ///< seconds since the Unix epoch
        std::string event; ///< set for LogEvent
        std::string userProperty;
        std::string value;
        bool IsEvent() const { return !event.empty(); }
    };

    ~Analytics();
    /// Appends to this file from now on ("" stops writing). An unopenable file is reported once and
    /// the records are still kept in memory.
    void SetLogPath(const std::string& path);
    void LogEvent(const std::string& name);
    void SetUserProperty(const std::string& name, const std::string& value);
    std::vector<Record> Records() const;
    void ClearRecords();

  private:
    void Append(Record record);

    mutable std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<Record> records_;
};

} // namespace lq
