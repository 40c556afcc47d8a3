#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace lq {

/// Persistent integer, float and string values by key, kept in one SQLite file between runs.
///
/// Every Set/Delete is its own committed transaction (WAL, synchronous=FULL): once it returns true
/// the value survives a kill of the process or a power cut. All calls are serialised by a mutex, so a
/// worker thread may write while the main thread reads.
///
/// A write the file refuses for now (another program holds its lock, the disk is full, the folder
/// became read-only) returns false but is not dropped: it is kept, read back by later calls, and
/// retried on a background thread until it goes through. A write waits at most a few milliseconds for
/// another program's lock, so a locked store never stalls the game. A file that cannot be opened for writing
/// at all is read for what it holds and the store carries on in memory; the fault handler hears of each of
/// these once.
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
    /// Called once when the store stops being able to save (a read-only, full or locked file, or no
    /// file at all), with a reason a player can read ("the data folder is read-only"); again only after
    /// a write has gone through since. Called on the thread that found it, with the store locked: it
    /// must not call back into the store.
    using FaultHandler = std::function<void(const std::string& reason)>;
    void SetFaultHandler(FaultHandler handler);
    /// Writes kept for a retry.
    std::size_t PendingWrites() const;
    /// Path of the open file; empty while in memory.
    std::string Path() const;
    bool InMemory() const;
    /// How long opening, reading and the last flush at close wait for another process that holds the
    /// file's lock (2 s unless changed; writes wait at most a few milliseconds and are kept for a
    /// retry instead). Kept across Open.
    void SetLockWait(std::chrono::milliseconds wait);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// A whole number that must lie in lo..hi (progress, counts). A stored value outside the range is
    /// clamped into it; a fraction or a text that is a whole number is taken as that number; anything
    /// else gives `defaultValue`. A repaired value is logged once (naming the key, the value and the
    /// file) and written back, so the next run reads it clean. Nothing stored: `defaultValue`.
    int GetIntInRange(std::string_view key, int lo, int hi, int defaultValue);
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
    struct Pending {
        bool erase = false;
        Kind kind = Kind::Int;
        long long i = 0;
        double f = 0;
        bool isNull = false;
        std::string s;
    };
    // A write (or delete) through the cached statements; the SQLite result code.
    int Apply(std::string_view key, const Pending& p);
    // Tries the kept writes once without waiting for a lock; true when none is left.
    bool FlushPendingLocked();
    // Runs a write: straight to the file, or kept for a retry when the file refuses it now.
    bool Write(std::string_view key, Pending p, const char* what);
    void ReportFaultLocked(const std::string& reason, const std::string& file = {});
    void ReportRecoveredLocked();
    void RetryLoop();
    void StopRetrier();
    bool SeedFromReadOnlyLocked(const std::string& path);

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
    std::map<std::string, Pending, std::less<>> pending_;
    FaultHandler faultHandler_;
    bool faulted_ = false;
    std::thread retrier_;
    bool stopRetrier_ = false;
    std::condition_variable retryWake_;
    std::set<std::string, std::less<>> repairReported_;
};

} // namespace lq
