/*
 * Gives storage tests a throwaway folder and a record of logged errors, both tied to the lifetime
 * of a local object.
 */
#pragma once
#include "platform/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace lq::test {

// A fresh folder under the system temp dir, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lq-storage-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a writable string. On
        // failure the path stays empty.
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Collects error lines for as long as it lives.
class ErrorCapture {
  public:
    ErrorCapture() {
        id_ = Log::AddSink([this](Log::Level level, std::string_view line) {
            if (level != Log::Level::Error) return;
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~ErrorCapture() { Log::RemoveSink(id_); }
    std::vector<std::string> lines() {
        // Returns a copy made under the lock, as lines may arrive from other threads.
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Any(const std::string& needle) {
        // lines() takes the lock itself; holding it here would deadlock.
        for (auto& l : lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

  private:
    int id_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace lq::test
