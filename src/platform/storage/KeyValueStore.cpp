/*
 * Stores typed values in a SQLite table and falls back to an in-memory database when the file
 * cannot be used. Setters build a Pending and hand it to Write, which runs it through a cached
 * statement or keeps it in pending_ for the retry thread; getters look in pending_ before the
 * table, so a kept write is already visible. Public calls take mutex_, and helpers named
 * ...Locked, like Write and Apply, rely on it being held. A null stmts_ means no usable
 * connection, and an empty path_ means nothing reaches disk.
 */
#include "platform/storage/KeyValueStore.h"

#include "platform/core/Log.h"
#include "platform/core/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace lq {

// Prepared once per connection at the end of PrepareLocked and owned through stmts_. CloseLocked
// deletes it before closing the connection the statements belong to.
struct KeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

    // Finalizing a null statement does nothing, so a set that was only partly prepared can be
    // deleted too.
    ~Statements() {
        for (sqlite3_stmt* s : {get, set, has, del, delAll})
            sqlite3_finalize(s);
    }
};

namespace {

// Leaves a cached statement ready for its next use whatever path the caller leaves by.
struct StatementUse {
    sqlite3_stmt* stmt;
    explicit StatementUse(sqlite3_stmt* s) : stmt(s) {}
    // The reset ends the read a SELECT left open, and it invalidates column pointers: callers must
    // copy any text out before this runs.
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// The key is parameter 1 in the statements bound here. The length is passed because a string_view
// need not end in a zero byte, and SQLITE_TRANSIENT makes SQLite take its own copy.
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

// Resolution is one second, so two names made within the same second are equal; OpenLocked adds a
// counter for that case.
std::string Timestamp() {
    return Strings::FormatTime(std::time(nullptr), "%Y%m%d-%H%M%S", Strings::Zone::Local);
}

// Codes that mean the file itself is unusable, as opposed to unreachable or busy right now.
bool IsDamaged(int code) {
    // Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Describe(const std::string& path) {
    return path.empty() ? "in-memory store" : path;
}

// A write never waits for another program's lock longer than this (below one frame).
constexpr int kWriteLockWaitMs = 12;
// Pause between two rounds of RetryLoop.
constexpr auto kRetryPeriod = std::chrono::milliseconds(500);

// Failures that may pass: the write is kept and tried again.
bool Retryable(int code) {
    // A code not listed here would most likely come back on each retry, so Write logs that failure
    // and does not keep the value.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// What a player is told. `sysErrno` is what the system said last (sqlite3_system_errno): a disk with
// no room left often shows as an I/O error (a write refused whole), not as SQLITE_FULL.
std::string ReasonOf(int code, int sysErrno = 0) {
    // These two codes say little about the cause, so the system's error number is consulted first.
    // The default of 0 matches none of the cases and falls through to the switch.
    if ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN) {
        if (sysErrno == ENOSPC || sysErrno == EFBIG || sysErrno == EDQUOT) return "the disk is full";
        if (sysErrno == EROFS) return "the data folder is read-only";
    }
    switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "the data folder is read-only";
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program holds the progress file";
    case SQLITE_CANTOPEN:
        return "the progress file cannot be opened";
    case SQLITE_IOERR:
        return "the disk reports an error";
    default:
        return sqlite3_errstr(code);
    }
}

// A file: URI for a path (SQLite reads %, ? and # in it as URI syntax).
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    // One pass over the input, so a % that was just added is not escaped again: "a#1%.db" becomes
    // "file:a%231%25.db".
    for (char c : path) {
        if (c == '%')
            uri += "%25";
        else if (c == '?')
            uri += "%3f";
        else if (c == '#')
            uri += "%23";
        else
            uri += c;
    }
    return uri;
}

} // namespace

// No lock is taken: no other thread can know the object yet.
KeyValueStore::KeyValueStore() {
    OpenMemoryLocked();
}

// The thread is joined before the lock is taken, since RetryLoop needs mutex_ to finish.
// CloseLocked then gives kept writes their last try.
KeyValueStore::~KeyValueStore() {
    StopRetrier();
    std::lock_guard lock(mutex_);
    CloseLocked();
}

void KeyValueStore::StopRetrier() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that RetryLoop cannot test the flag, miss the notification and
        // then sleep a full period.
        stopRetrier_ = true;
    }
    retryWake_.notify_all();
    // Not joinable when no write was ever kept, because Write starts the thread on first need. The
    // mutex must be free here or the join would deadlock.
    if (retrier_.joinable()) retrier_.join();
}

// Body of the retry thread. It holds mutex_ except while waiting, so a flush never overlaps
// another call on the connection.
void KeyValueStore::RetryLoop() {
    std::unique_lock lock(mutex_);
    while (!stopRetrier_) {
        // Wakes early only for a stop; otherwise it times out after kRetryPeriod and goes on to
        // the flush.
        retryWake_.wait_for(lock, kRetryPeriod, [this] { return stopRetrier_; });
        if (stopRetrier_) break;
        // The result is not needed: whatever the file still refuses stays in pending_ for the next
        // round. After a reopen pending_ is empty and the loop just idles.
        if (stmts_ && !pending_.empty()) FlushPendingLocked();
    }
}

// A fault found before this call is not replayed to the new handler, so install it before Open to
// hear of a failed open.
void KeyValueStore::SetFaultHandler(FaultHandler handler) {
    std::lock_guard lock(mutex_);
    faultHandler_ = std::move(handler);
}

std::size_t KeyValueStore::PendingWrites() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

// faulted_ works as a latch: one report per fault, until ReportRecoveredLocked or CloseLocked
// clears it. OpenLocked passes `file` because path_ is still empty when an open fails.
void KeyValueStore::ReportFaultLocked(const std::string& reason, const std::string& file) {
    if (faulted_) return;
    faulted_ = true;
    Log::Error("Progress cannot be saved: " + reason + " (" + (file.empty() ? Describe(path_) : file) + ")");
    if (faultHandler_) faultHandler_(reason);
}

void KeyValueStore::ReportRecoveredLocked() {
    // A write that succeeds in memory says nothing about the disk, so a store that fell back to
    // memory stays faulted until it is closed.
    if (!faulted_ || path_.empty()) return;
    faulted_ = false;
    Log::Info("Key-value store: saving to " + path_ + " works again");
}

// Needs a non-null stmts_. Parameters 2 and 3 exist only in the set statement, so an erase binds
// just the key.
int KeyValueStore::Apply(std::string_view key, const Pending& p) {
    sqlite3_stmt* stmt = p.erase ? stmts_->del : stmts_->set;
    StatementUse use(stmt);
    BindKey(stmt, key);
    if (!p.erase) {
        sqlite3_bind_int(stmt, 2, int(p.kind));
        // A NaN is bound as NULL while the kind column still says Float, which is how GetFloat
        // recognises it.
        if (p.kind == Kind::Int)
            sqlite3_bind_int64(stmt, 3, p.i);
        else if (p.kind == Kind::Float && p.isNull)
            sqlite3_bind_null(stmt, 3);
        else if (p.kind == Kind::Float)
            sqlite3_bind_double(stmt, 3, p.f);
        else
            sqlite3_bind_text(stmt, 3, p.s.data(), int(p.s.size()), SQLITE_TRANSIENT);
    }
    // The code is taken before `use` resets the statement, so callers see the outcome of the step
    // itself.
    return sqlite3_step(stmt);
}

// Works through the map in key order, not in the order of the calls; that is enough because each
// key has one entry holding its latest write. With a, b and c kept and b refused, a is removed, b
// and c stay, and the result is false.
bool KeyValueStore::FlushPendingLocked() {
    if (pending_.empty()) return true;
    sqlite3_busy_timeout(db_, 0); // under the lock: never wait here
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Stops at the first refusal, since the same lock or full disk would most likely refuse
        // the rest as well.
        if (Apply(it->first, it->second) != SQLITE_DONE) break;
        it = pending_.erase(it);
    }
    sqlite3_busy_timeout(db_, lockWaitMs_);
    if (!pending_.empty()) return false;
    ReportRecoveredLocked();
    return true;
}

// Three outcomes: committed (true), refused for now and kept in pending_ (false), or failed for
// good and only logged (false). A caller cannot tell the last two apart from the result.
bool KeyValueStore::Write(std::string_view key, Pending p, const char* what) {
    if (!stmts_) return Unavailable(what, key);
    // Kept writes go first; while they cannot, a new one joins them (replacing one of its key).
    if (!pending_.empty() && !FlushPendingLocked()) {
        // The newest call wins: SetInt followed by DeleteKey on one key leaves a single erase
        // entry. The fault was already reported when the first write was kept, so nothing is
        // logged here.
        pending_.insert_or_assign(std::string(key), std::move(p));
        return false;
    }
    // Under the lock every reader waits with us: never long.
    sqlite3_busy_timeout(db_, std::min(lockWaitMs_, kWriteLockWaitMs));
    int rc = Apply(key, p);
    sqlite3_busy_timeout(db_, lockWaitMs_);
    if (rc == SQLITE_DONE) {
        ReportRecoveredLocked();
        return true;
    }
    // An in-memory store has no file that could become writable later, so its failures are not
    // kept either.
    if (path_.empty() || !Retryable(rc)) {
        LogError(what, key);
        return false;
    }
    // Logged before the fault is reported, and only while no fault is standing, so a long outage
    // does not fill the log.
    if (!faulted_) LogError(what, key);
    pending_.insert_or_assign(std::string(key), std::move(p));
    ReportFaultLocked(ReasonOf(rc, sqlite3_system_errno(db_)));
    // Started by the first kept write and then left running until the destructor, across any later
    // Open.
    if (!retrier_.joinable()) retrier_ = std::thread([this] { RetryLoop(); });
    return false;
}

// Built on first use, with thread-safe initialisation guaranteed by the language. Its destructor
// runs at program exit and makes the last attempt at kept writes.
KeyValueStore& KeyValueStore::Default() {
    static KeyValueStore store;
    return store;
}

// Returns the object to its blank state; also used on a connection whose preparation failed, where
// db_ is set but stmts_ is null. Statements go before the connection, and pending_ is cleared so
// that writes meant for one file never land in the next.
void KeyValueStore::CloseLocked() {
    if (!pending_.empty() && stmts_) {
        // A last try, waiting for the lock once as long as any opener would.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (Apply(it->first, it->second) != SQLITE_DONE) break;
            it = pending_.erase(it);
        }
        if (!pending_.empty())
            Log::Error("Key-value store: " + std::to_string(pending_.size()) +
                       " writes could not be saved to " + Describe(path_) + " before it was closed");
    }
    pending_.clear();
    // Lets the next store report a fault of its own. OpenLocked therefore calls ReportFaultLocked
    // only after its last close.
    faulted_ = false;
    delete stmts_;
    stmts_ = nullptr;
    // SQLite usually hands back a connection even when opening failed, and it has to be closed all
    // the same.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    repairReported_.clear();
}

// Expects an open db_. stmts_ is assigned only as the last step, so when it is non-null the table
// exists and all statements are ready.
int KeyValueStore::PrepareLocked(std::string& error) {
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        return rc;
    };
    sqlite3_busy_timeout(db_, lockWaitMs_);

    // Read-only checks first, so a file we refuse is kept exactly as it was found.
    sqlite3_stmt* check = nullptr;
    // quick_check answers with a single row "ok" or with rows describing damage; the first row is
    // enough to decide. A brand-new empty database passes.
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (text && std::string_view(text) == "ok") {
                rc = SQLITE_OK;
            } else {
                error = std::string("integrity check failed: ") + (text ? text : "?");
                rc = SQLITE_CORRUPT;
            }
        } else {
            // The step gave no row, for instance because the file is locked or is not a database.
            // rc keeps that code, and OpenLocked uses it to choose between leaving the file alone
            // and moving it aside.
            error = sqlite3_errmsg(db_);
        }
    } else {
        error = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return rc;

    sqlite3_stmt* probe = nullptr;
    // Preparing is enough to check the table and column names, so the statement is never stepped.
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM kv LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        // "no such table: kv" is a fresh file and goes on to creation. Something like "no such
        // column: kind" returns SQLITE_FORMAT, which IsDamaged counts as unusable.
        if (msg.rfind("no such table", 0) != 0) {
            // A kv table of some other shape: the file is ours by name only.
            error = "unexpected table layout: " + msg;
            return SQLITE_FORMAT;
        }
    }

    // From here on the file may be changed. An in-memory database keeps its own journal mode and
    // reports no error for this.
    if (int rc2 = exec("PRAGMA journal_mode=WAL")) return rc2;
    if (int rc2 = exec("PRAGMA synchronous=FULL")) return rc2;
    // `value` has no declared type, so SQLite stores what is bound without converting it. The
    // getters depend on that when they compare the storage type with the recorded kind.
    if (int rc2 = exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                       " value) WITHOUT ROWID"))
        return rc2;

    auto* s = new Statements;
    struct {
        sqlite3_stmt** target;
        const char* sql;
    } const table[] = {
        {&s->get, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&s->set, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&s->has, "SELECT 1 FROM kv WHERE key = ?1"},
        {&s->del, "DELETE FROM kv WHERE key = ?1"},
        {&s->delAll, "DELETE FROM kv"},
    };
    for (auto& entry : table) {
        // Must follow the table's creation, since preparing resolves its name. The persistent flag
        // tells SQLite that these statements will be kept for a long time.
        rc = sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.target, nullptr);
        if (rc != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            delete s;
            return rc;
        }
    }
    stmts_ = s;
    return SQLITE_OK;
}

// Closing first gives kept writes of the previous file their last try. If this fails, db_ and
// stmts_ are both null, and the other methods test for that.
void KeyValueStore::OpenMemoryLocked() {
    CloseLocked();
    std::string error;
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || PrepareLocked(error) != SQLITE_OK) {
        // Only allocation failure gets here; every call then reports failure instead of crashing.
        Log::Error("Key-value store: cannot create an in-memory store: " + error);
        CloseLocked();
    }
}

void KeyValueStore::OpenMemory() {
    std::lock_guard lock(mutex_);
    OpenMemoryLocked();
}

bool KeyValueStore::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    return OpenLocked(path);
}

// path_ is set only once the file is fully prepared; on each failure path it stays empty, which is
// what InMemory and Write go by.
bool KeyValueStore::OpenLocked(const std::string& path) {
    CloseLocked();
    if (path.empty()) {
        Log::Error("Key-value store: no file name given; keeping settings in memory for this run");
        OpenMemoryLocked();
        return false;
    }
    namespace fs = std::filesystem;
    // The error_code overloads keep filesystem errors from throwing. A folder that could not be
    // created shows up as a failed open below.
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // SQLite takes an empty file (with no log beside it) for a new store: say so, since it may as well
    // be one that lost what it held. A first run killed before its first write leaves one too.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec &&
        !(fs::exists(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0))
        Log::Info("Key-value store: " + path + " is empty (0 bytes); starting with nothing stored");

    // On failure the connection stays open: closing it makes SQLite delete a -wal file it could not
    // use, and that file belongs with the damaged one we keep.
    int sysErrno = 0;
    // Leaves its connection in db_ even on failure, so CloseLocked has to run before a second
    // attempt.
    auto attempt = [&](std::string& error) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        else
            rc = PrepareLocked(error);
        // Read here because the number belongs to the connection and is gone once that is closed.
        if (rc != SQLITE_OK && db_) sysErrno = sqlite3_system_errno(db_);
        return rc;
    };

    std::string error;
    int rc = attempt(error);
    if (rc == SQLITE_OK) {
        path_ = path;
        return true;
    }
    if (!IsDamaged(rc)) {
        CloseLocked();
        // Busy, read-only or out of space: the file may be fine, so it is left exactly as it is, and
        // what it holds is still what the player sees.
        Log::Error("Key-value store: cannot open " + path + " (" + error +
                   "); keeping settings in memory for this run, nothing will be saved");
        // The order matters: this call closes and clears everything, so the seeding, which needs
        // the new stmts_, and the fault report, whose latch a close resets, come after it.
        OpenMemoryLocked();
        SeedFromReadOnlyLocked(path);
        ReportFaultLocked(ReasonOf(rc, sysErrno), path);
        return false;
    }

    std::string aside = path + ".corrupt-" + Timestamp();
    // The -wal name is tested too, as a stray log under that name would be paired with the moved
    // file. If the stamped name is taken, the next tries end in "-1", "-2" and so on.
    for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (!ec) {
        // SQLite finds the log by adding "-wal" to the database name, so the side files must take
        // the new name as well. They use their own error code, which leaves `ec` to tell whether
        // the main file moved.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code sideEc;
            if (fs::exists(path + suffix, sideEc)) fs::rename(path + suffix, aside + suffix, sideEc);
        }
    }
    CloseLocked();
    if (ec) {
        Log::Error("Key-value store: " + path + " is not a valid store (" + error +
                   ") and cannot be moved to " + aside + " (" + ec.message() +
                   "); keeping settings in memory for this run");
        OpenMemoryLocked();
        // A failed rename has no SQLite code; SQLITE_READONLY is passed to get the text "the data
        // folder is read-only".
        ReportFaultLocked(ReasonOf(SQLITE_READONLY), path);
        return false;
    }
    Log::Error("Key-value store: " + path + " is not a valid store (" + error + "); moved it to " + aside +
               " and started a fresh store");

    error.clear();
    // The old name is free now, so this creates a new file. Success returns true although the
    // earlier contents are no longer in the store.
    rc = attempt(error);
    if (rc != SQLITE_OK) {
        CloseLocked();
        Log::Error("Key-value store: cannot create a fresh store at " + path + " (" + error +
                   "); keeping settings in memory for this run");
        OpenMemoryLocked();
        ReportFaultLocked(ReasonOf(rc, sysErrno), path);
        return false;
    }
    path_ = path;
    return true;
}

// Copies the rows of a file that could not be opened for writing into the current in-memory store,
// so OpenMemoryLocked must have succeeded first. False means nothing was copied; OpenLocked
// carries on either way.
bool KeyValueStore::SeedFromReadOnlyLocked(const std::string& path) {
    if (!stmts_) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // immutable: no lock, no side files; the file is only read.
    sqlite3* ro = nullptr;
    std::string uri = FileUri(path) + "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* rows = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(ro, "SELECT key, kind, value FROM kv", -1, &rows, nullptr);
    int copied = 0;
    // If opening or preparing failed, rc skips the loop, and finalizing the null `rows` is
    // harmless.
    while (rc == SQLITE_OK && sqlite3_step(rows) == SQLITE_ROW) {
        StatementUse use(stmts_->set);
        // Binding the column values directly keeps their storage types, so the getters treat the
        // copies just like the originals.
        sqlite3_bind_value(use.stmt, 1, sqlite3_column_value(rows, 0));
        sqlite3_bind_value(use.stmt, 2, sqlite3_column_value(rows, 1));
        sqlite3_bind_value(use.stmt, 3, sqlite3_column_value(rows, 2));
        if (sqlite3_step(use.stmt) == SQLITE_DONE) ++copied;
    }
    sqlite3_finalize(rows);
    if (ro) sqlite3_close_v2(ro);
    if (copied > 0) Log::Info("Key-value store: read " + std::to_string(copied) + " values from " + path);
    return copied > 0;
}

std::string KeyValueStore::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool KeyValueStore::InMemory() const {
    std::lock_guard lock(mutex_);
    return path_.empty();
}

// Takes effect at once on an open connection, and PrepareLocked applies it to later ones. Zero or
// less turns waiting off.
void KeyValueStore::SetLockWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    lockWaitMs_ = int(wait.count());
    if (db_) sqlite3_busy_timeout(db_, lockWaitMs_);
}

// Reads db_ and path_, so mutex_ must be held. Callers pass "*" as the key when the whole store is
// meant.
void KeyValueStore::LogError(const char* what, std::string_view key) const {
    std::string line = std::string("Key-value store: ") + what + " \"" + std::string(key) + "\" failed in " +
                       Describe(path_) + ": " + (db_ ? sqlite3_errmsg(db_) : "store unavailable");
    Log::Error(line);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return defaultValue;
    // A kept write decides the answer alone: after a kept delete the default is returned even
    // though the file still holds the old value.
    if (auto it = pending_.find(key); it != pending_.end())
        return !it->second.erase && it->second.kind == Kind::Int ? int(it->second.i) : defaultValue;
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        // Both the recorded kind and the actual storage type must fit, which also covers rows
        // written by something other than this class.
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::Int) ||
            sqlite3_column_type(use.stmt, 1) != SQLITE_INTEGER)
            return defaultValue;
        sqlite3_int64 v = sqlite3_column_int64(use.stmt, 1);
        // A stored 3000000000 is above the int maximum of 2147483647 and gives the default instead
        // of a wrapped number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
        return int(v);
    }
    // SQLITE_DONE just means the key has no row; other codes are real failures.
    if (rc != SQLITE_DONE) LogError("reading", key);
    return defaultValue;
}

// Requires lo <= hi, as std::clamp does. Unlike GetInt it may write, because a value that needs
// repair is stored again; an absent key returns defaultValue as given, without clamping.
int KeyValueStore::GetIntInRange(std::string_view key, int lo, int hi, int defaultValue) {
    std::lock_guard lock(mutex_);
    if (!stmts_) return defaultValue;
    if (auto it = pending_.find(key); it != pending_.end()) {
        const Pending& p = it->second;
        // A kept value is clamped for the caller but is neither logged nor rewritten.
        return !p.erase && p.kind == Kind::Int ? int(std::clamp<long long>(p.i, lo, hi)) : defaultValue;
    }
    std::string found; // what was stored, for the line
    long long value = 0;
    bool usable = false, wholeNumber = false;
    {
        // This scope resets the cached statement before Write below changes the same row.
        StatementUse use(stmts_->get);
        BindKey(use.stmt, key);
        int rc = sqlite3_step(use.stmt);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) LogError("reading", key);
            return defaultValue;
        }
        int kind = sqlite3_column_int(use.stmt, 0);
        int type = sqlite3_column_type(use.stmt, 1);
        if (kind == int(Kind::Int) && type == SQLITE_INTEGER) {
            value = sqlite3_column_int64(use.stmt, 1);
            if (value >= lo && value <= hi) return int(value);
            found = std::to_string(value);
            usable = wholeNumber = true;
        } else if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
            double d = sqlite3_column_double(use.stmt, 1);
            found = "the fraction " + std::to_string(d);
            usable = std::isfinite(d);
            // Compared before the cast because converting a double that long long cannot hold is
            // undefined. The cast drops the fraction: in 0..10, 7.9 gives 7 and 12.5 gives 10.
            // Infinities are not usable and lead to the default.
            if (usable) value = d < double(lo) ? lo : d > double(hi) ? hi : (long long)d;
        } else if (type == SQLITE_TEXT) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 1));
            std::string t = text ? text : "";
            found = "the text \"" + t.substr(0, 40) + (t.size() > 40 ? "…" : "") + "\"";
            // strtoll sets errno on overflow but never clears it, so an old value would look like
            // a failure.
            errno = 0;
            char* end = nullptr;
            value = std::strtoll(t.c_str(), &end, 10);
            // The whole text has to be a number: "12" is taken as 12, while "12abc" stops at the a
            // and is refused, as is a number too large for long long.
            usable = !t.empty() && end && *end == 0 && errno == 0;
        } else {
            found = "an empty value";
        }
    }
    // A stored 150 in 0..100 becomes 100. The default is clamped too, so what is written back
    // always lies in the range.
    int repaired = usable ? int(std::clamp<long long>(value, lo, hi)) : std::clamp(defaultValue, lo, hi);
    // insert reports whether the key was new, which limits the log line to one per key until the
    // store is closed or reopened.
    bool first = repairReported_.insert(std::string(key)).second;
    if (first)
        Log::Error("Key-value store: \"" + std::string(key) + "\" in " + Describe(path_) + " holds " + found +
                   (wholeNumber ? ", outside " : ", not a whole number in ") + std::to_string(lo) + ".." +
                   std::to_string(hi) + "; repaired to " + std::to_string(repaired));
    // Pending starts as an Int, so the repaired row becomes an integer even if it held text or a
    // fraction.
    Pending fix;
    fix.i = repaired;
    // The result is ignored: the caller gets the repaired number either way, and if the write was
    // kept, later reads find it in pending_.
    Write(key, std::move(fix), "repairing");
    return repaired;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return defaultValue;
    if (auto it = pending_.find(key); it != pending_.end()) {
        const Pending& p = it->second;
        if (p.erase || p.kind != Kind::Float) return defaultValue;
        return p.isNull ? std::numeric_limits<float>::quiet_NaN() : float(p.f);
    }
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::Float)) return defaultValue;
        int type = sqlite3_column_type(use.stmt, 1);
        // SQLite keeps no NaN; SetFloat writes NULL for it.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return defaultValue;
        // SetFloat widened the value to double, which is exact, so narrowing it here returns the
        // same float.
        return float(sqlite3_column_double(use.stmt, 1));
    }
    if (rc != SQLITE_DONE) LogError("reading", key);
    return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return std::string(defaultValue);
    if (auto it = pending_.find(key); it != pending_.end())
        return !it->second.erase && it->second.kind == Kind::String ? it->second.s
                                                                    : std::string(defaultValue);
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::String) ||
            sqlite3_column_type(use.stmt, 1) != SQLITE_TEXT)
            return std::string(defaultValue);
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 1));
        // The byte count is passed along so that text with zero bytes inside comes back whole. The
        // copy is made before `use` resets the statement.
        return std::string(text ? text : "", size_t(sqlite3_column_bytes(use.stmt, 1)));
    }
    if (rc != SQLITE_DONE) LogError("reading", key);
    return std::string(defaultValue);
}

bool KeyValueStore::Unavailable(const char* what, std::string_view key) const {
    LogError(what, key);
    return false;
}

// Steps a statement the caller has already bound and will reset. A refusal is logged and returned,
// not kept for a retry.
bool KeyValueStore::WriteLocked(std::string_view key, sqlite3_stmt* stmt, const char* what) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    LogError(what, key);
    return false;
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    Pending p;
    p.kind = Kind::Int;
    p.i = value;
    return Write(key, std::move(p), "writing");
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    Pending p;
    p.kind = Kind::Float;
    // SQLite cannot store a NaN, so it is marked here and Apply writes NULL in its place.
    p.isNull = std::isnan(value);
    p.f = double(value);
    return Write(key, std::move(p), "writing");
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    Pending p;
    p.kind = Kind::String;
    p.s = std::string(value);
    return Write(key, std::move(p), "writing");
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return false;
    // A kept write makes the key exist and a kept delete hides it, whatever the file says.
    if (auto it = pending_.find(key); it != pending_.end()) return !it->second.erase;
    StatementUse use(stmts_->has);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogError("looking up", key);
    return rc == SQLITE_ROW;
}

// Deleting a key that is not there succeeds too, since SQLite finishes normally with no row
// removed.
bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    Pending p;
    p.erase = true;
    return Write(key, std::move(p), "deleting");
}

bool KeyValueStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("deleting", "*");
    // Dropped first, or a later retry would bring their keys back after the delete.
    pending_.clear();
    StatementUse use(stmts_->delAll);
    return WriteLocked("*", use.stmt, "deleting");
}

bool KeyValueStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    // Nothing to fold back in memory, so this counts as success.
    if (path_.empty()) return true;
    // A passive checkpoint copies what it can without waiting for other readers or writers, so the
    // call does not stall on their locks.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy only means another reader holds part of the log back; the writes themselves are safe.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        LogError("saving", "*");
        return false;
    }
    return true;
}

} // namespace lq
