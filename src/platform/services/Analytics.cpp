/*
 * Turns events and user properties into timestamped records, each kept in memory and, with a log
 * file open, written as one JSON line. Both public loggers go through Append, which formats the
 * text before locking, then stores and writes under one lock, so memory and file keep the same
 * order.
 */
#include "platform/services/Analytics.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace lq {

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::SetLogPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_)
        Log::Error("Analytics: cannot open " + path + " (" + std::strerror(errno) +
                   "); events are kept in memory only");
}

void Analytics::LogEvent(const std::string& name) {
    // An empty name would make IsEvent() false, and Append would write the record as a user
    // property.
    if (name.empty()) {
        Log::Error("Analytics: an event without a name was dropped");
        return;
    }
    Record r;
    r.event = name;
    Append(std::move(r));
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    Record r;
    r.userProperty = name;
    r.value = value;
    Append(std::move(r));
}

void Analytics::Append(Record record) {
    using namespace std::chrono;
    record.t = duration<double>(system_clock::now().time_since_epoch()).count();
    nlohmann::json line;
    line["t"] = record.t;
    if (record.IsEvent()) {
        line["event"] = record.event;
    } else {
        line["userProperty"] = record.userProperty;
        line["value"] = record.value;
    }
    // Invalid UTF-8 in a name must not throw out of the game's call.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
    if (file_) {
        std::fprintf(file_, "%s\n", text.c_str());
        // Flushed per line so that a crash of the game does not lose lines already logged.
        std::fflush(file_);
    }
}

// Returns a copy, so the caller can walk it while other threads append.
std::vector<Analytics::Record> Analytics::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void Analytics::ClearRecords() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

} // namespace lq
