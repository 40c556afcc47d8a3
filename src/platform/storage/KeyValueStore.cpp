#include "platform/storage/KeyValueStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace lq {

struct KeyValueStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;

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
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Codes that mean the file itself is unusable, as opposed to unreachable or busy right now.
bool IsDamaged(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string Describe(const std::string& path) {
    return path.empty() ? "in-memory store" : path;
}

} // namespace

KeyValueStore::KeyValueStore() {
    OpenMemoryLocked();
}

KeyValueStore::~KeyValueStore() {
    std::lock_guard lock(mutex_);
    CloseLocked();
}

KeyValueStore& KeyValueStore::Default() {
    static KeyValueStore store;
    return store;
}

void KeyValueStore::CloseLocked() {
    delete stmts_;
    stmts_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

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
            error = sqlite3_errmsg(db_);
        }
    } else {
        error = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_OK) return rc;

    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM kv LIMIT 0", -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        if (msg.rfind("no such table", 0) != 0) {
            // A kv table of some other shape: the file is ours by name only.
            error = "unexpected table layout: " + msg;
            return SQLITE_FORMAT;
        }
    }

    if (int rc2 = exec("PRAGMA journal_mode=WAL")) return rc2;
    if (int rc2 = exec("PRAGMA synchronous=FULL")) return rc2;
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

bool KeyValueStore::OpenLocked(const std::string& path) {
    CloseLocked();
    if (path.empty()) {
        Log::Error("Key-value store: no file name given; keeping settings in memory for this run");
        OpenMemoryLocked();
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    // On failure the connection stays open: closing it makes SQLite delete a -wal file it could not
    // use, and that file belongs with the damaged one we keep.
    auto attempt = [&](std::string& error) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        else
            rc = PrepareLocked(error);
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
        // Busy, unreadable or out of space: the file may be fine, so it is left exactly as it is.
        Log::Error("Key-value store: cannot open " + path + " (" + error +
                   "); keeping settings in memory for this run, nothing will be saved");
        OpenMemoryLocked();
        return false;
    }

    std::string aside = path + ".corrupt-" + Timestamp();
    for (int n = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = path + ".corrupt-" + Timestamp() + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (!ec) {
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
        return false;
    }
    Log::Error("Key-value store: " + path + " is not a valid store (" + error + "); moved it to " + aside +
               " and started a fresh store");

    error.clear();
    rc = attempt(error);
    if (rc != SQLITE_OK) {
        CloseLocked();
        Log::Error("Key-value store: cannot create a fresh store at " + path + " (" + error +
                   "); keeping settings in memory for this run");
        OpenMemoryLocked();
        return false;
    }
    path_ = path;
    return true;
}

std::string KeyValueStore::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

bool KeyValueStore::InMemory() const {
    std::lock_guard lock(mutex_);
    return path_.empty();
}

void KeyValueStore::SetLockWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(mutex_);
    lockWaitMs_ = int(wait.count());
    if (db_) sqlite3_busy_timeout(db_, lockWaitMs_);
}

void KeyValueStore::LogError(const char* what, std::string_view key) const {
    std::string line = std::string("Key-value store: ") + what + " \"" + std::string(key) + "\" failed in " +
                       Describe(path_) + ": " + (db_ ? sqlite3_errmsg(db_) : "store unavailable");
    Log::Error(line);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return defaultValue;
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::Int) ||
            sqlite3_column_type(use.stmt, 1) != SQLITE_INTEGER)
            return defaultValue;
        sqlite3_int64 v = sqlite3_column_int64(use.stmt, 1);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
        return int(v);
    }
    if (rc != SQLITE_DONE) LogError("reading", key);
    return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return defaultValue;
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::Float)) return defaultValue;
        int type = sqlite3_column_type(use.stmt, 1);
        // SQLite keeps no NaN; SetFloat writes NULL for it.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return defaultValue;
        return float(sqlite3_column_double(use.stmt, 1));
    }
    if (rc != SQLITE_DONE) LogError("reading", key);
    return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return std::string(defaultValue);
    StatementUse use(stmts_->get);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_int(use.stmt, 0) != int(Kind::String) ||
            sqlite3_column_type(use.stmt, 1) != SQLITE_TEXT)
            return std::string(defaultValue);
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 1));
        return std::string(text ? text : "", size_t(sqlite3_column_bytes(use.stmt, 1)));
    }
    if (rc != SQLITE_DONE) LogError("reading", key);
    return std::string(defaultValue);
}

bool KeyValueStore::Unavailable(const char* what, std::string_view key) const {
    LogError(what, key);
    return false;
}

bool KeyValueStore::WriteLocked(std::string_view key, sqlite3_stmt* stmt, const char* what) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    LogError(what, key);
    return false;
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("writing", key);
    StatementUse use(stmts_->set);
    BindKey(use.stmt, key);
    sqlite3_bind_int(use.stmt, 2, int(Kind::Int));
    sqlite3_bind_int(use.stmt, 3, value);
    return WriteLocked(key, use.stmt, "writing");
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("writing", key);
    StatementUse use(stmts_->set);
    BindKey(use.stmt, key);
    sqlite3_bind_int(use.stmt, 2, int(Kind::Float));
    if (std::isnan(value))
        sqlite3_bind_null(use.stmt, 3);
    else
        sqlite3_bind_double(use.stmt, 3, double(value));
    return WriteLocked(key, use.stmt, "writing");
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("writing", key);
    StatementUse use(stmts_->set);
    BindKey(use.stmt, key);
    sqlite3_bind_int(use.stmt, 2, int(Kind::String));
    sqlite3_bind_text(use.stmt, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    return WriteLocked(key, use.stmt, "writing");
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!stmts_) return false;
    StatementUse use(stmts_->has);
    BindKey(use.stmt, key);
    int rc = sqlite3_step(use.stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogError("looking up", key);
    return rc == SQLITE_ROW;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("deleting", key);
    StatementUse use(stmts_->del);
    BindKey(use.stmt, key);
    return WriteLocked(key, use.stmt, "deleting");
}

bool KeyValueStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (!stmts_) return Unavailable("deleting", "*");
    StatementUse use(stmts_->delAll);
    return WriteLocked("*", use.stmt, "deleting");
}

bool KeyValueStore::Save() {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    if (path_.empty()) return true;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy only means another reader holds part of the log back; the writes themselves are safe.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        LogError("saving", "*");
        return false;
    }
    return true;
}

} // namespace lq
