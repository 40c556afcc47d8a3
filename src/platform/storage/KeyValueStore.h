#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lq {

/// Persistent integer, float and string values by key, kept in one SQLite file between runs.
///
/// Every Set/Delete is its own committed transaction (WAL, synchronous=FULL): once it returns true
/// the value survives a kill of the process or a power cut. All calls are serialised by a mutex, so a
/// worker thread may write while the main thread reads.
///
/// Each key holds exactly one kind of value, the kind of its last write. A read of another kind
/// (GetInt of a key written with SetString or SetFloat, ...) returns the caller's default; no
/// conversion is attempted, so "12abc" never turns into 12.
class KeyValueStore {
  public:
    /// Starts as a fresh in-memory store (nothing persists until Open).
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The process-wide store PlayerPrefs uses unless a program installs its own (PlayerPrefs::Use).
    /// In memory until someone calls Open on it.
    static KeyValueStore& Default();

    /// Opens (or creates) the store file, creating missing parent folders. A file that is not a
    /// usable database is renamed to "<path>.corrupt-YYYYMMDD-HHMMSS" (with its -wal and -shm files)
    /// and a fresh store starts in its place. Returns false when no file could be used at all; the
    /// store then keeps working in memory. Every problem is logged with the file's path.
    bool Open(const std::string& path);
    /// Drops whatever was open and starts an empty in-memory store.
    void OpenMemory();
    /// Path of the open file; empty while in memory.
    std::string Path() const;
    bool InMemory() const;
    /// How long a call waits for another process that holds the file's write lock before it fails
    /// (2 s unless changed). Kept across Open.
    void SetLockWait(std::chrono::milliseconds wait);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Setters return false (and log) when the write could not be committed; the previous value
    /// then stays in place.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    /// Writes are already durable; this only folds the write-ahead log back into the main file.
    bool Save();

  private:
    enum class Kind : int { Int = 0, Float = 1, String = 2 };
    struct Statements;

    bool OpenLocked(const std::string& path);
    void OpenMemoryLocked();
    void CloseLocked();
    // Schema and statements on the current connection; on failure fills `error`, returns the code.
    int PrepareLocked(std::string& error);
    bool WriteLocked(std::string_view key, sqlite3_stmt* stmt, const char* what);
    void LogError(const char* what, std::string_view key) const;
    bool Unavailable(const char* what, std::string_view key) const;

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    Statements* stmts_ = nullptr;
    std::string path_;
    int lockWaitMs_ = 2000;
};

} // namespace lq
