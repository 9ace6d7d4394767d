// The preference store as one SQLite table in WAL mode.
//
// Outside a batch every write is a single statement in autocommit mode, so it is its own
// transaction; a batch wraps its writes in BEGIN/COMMIT. Keys and values only ever travel as bound
// parameters. Values are never logged (a few of them are tokens); key names are.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PreferenceStore.hpp"

namespace platform {
namespace {

constexpr int kBusyTimeoutMs = 200;

enum class Kind : int { Text = 1, Integer = 2 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Leaves a cached statement ready for its next use however the current one ends. Clearing the
// bindings matters: keys are bound without a copy and must not be referenced after the call.
class StatementUse {
public:
    explicit StatementUse(const Statement& s) : m_s(s.get()) {}
    ~StatementUse() {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_s;
};

// sqlite3_bind_text takes a null pointer as SQL NULL; an empty view may carry one.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

bool FitsBinding(std::string_view text) {
    return text.size() <= static_cast<size_t>(std::numeric_limits<int>::max());
}

struct StoredValue {
    Kind kind;
    std::string text;
    int64_t number = 0;
};

class SqlitePreferenceStore final : public IPreferenceStore {
public:
    SqlitePreferenceStore(sqlite3* db, std::string path) : m_db(db), m_path(std::move(path)) {}

    ~SqlitePreferenceStore() override {
        if (m_batchOpen && !sqlite3_get_autocommit(m_db)) {
            // A batch is all or nothing; one never committed must not land half-way.
            spdlog::warn("Preferences: closing with an uncommitted batch; its writes are dropped");
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        m_select.reset();
        m_upsert.reset();
        m_delete.reset();
        m_deleteAll.reset();
        sqlite3_close(m_db);
    }

    // Prepares the cached statements; false (logged) when the file is not a usable store.
    bool Prepare() {
        return PrepareOne(m_select, "SELECT kind, text, num FROM preferences WHERE key = ?1") &&
               PrepareOne(
                   m_upsert,
                   "INSERT OR REPLACE INTO preferences (key, kind, text, num) VALUES (?1, ?2, ?3, ?4)") &&
               PrepareOne(m_delete, "DELETE FROM preferences WHERE key = ?1") &&
               PrepareOne(m_deleteAll, "DELETE FROM preferences");
    }

    std::optional<std::string> GetString(std::string_view key) override {
        auto v = Read(key);
        if (!v || v->kind != Kind::Text) return std::nullopt;
        return std::move(v->text);
    }

    std::optional<int32_t> GetInt(std::string_view key) override {
        auto v = Read(key);
        if (!v || v->kind != Kind::Integer) return std::nullopt;
        // Only SetInt writes integers, but the file is the player's: a hand-edited value out of range
        // reads as absent rather than wrapped.
        if (v->number < std::numeric_limits<int32_t>::min() ||
            v->number > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(v->number);
    }

    bool SetString(std::string_view key, std::string_view value) override {
        if (!FitsBinding(key) || !FitsBinding(value)) {
            spdlog::error("Preferences: '{}...' is too large to store", key.substr(0, 64));
            return false;
        }
        StatementUse use(m_upsert);
        sqlite3_stmt* s = m_upsert.get();
        if (BindText(s, 1, key) != SQLITE_OK ||
            sqlite3_bind_int(s, 2, static_cast<int>(Kind::Text)) != SQLITE_OK ||
            BindText(s, 3, value) != SQLITE_OK || sqlite3_bind_null(s, 4) != SQLITE_OK)
            return Failed("writing", key);
        return StepDone(s, "writing", key);
    }

    bool SetInt(std::string_view key, int32_t value) override {
        if (!FitsBinding(key)) {
            spdlog::error("Preferences: key '{}...' is too large to store", key.substr(0, 64));
            return false;
        }
        StatementUse use(m_upsert);
        sqlite3_stmt* s = m_upsert.get();
        if (BindText(s, 1, key) != SQLITE_OK ||
            sqlite3_bind_int(s, 2, static_cast<int>(Kind::Integer)) != SQLITE_OK ||
            sqlite3_bind_null(s, 3) != SQLITE_OK || sqlite3_bind_int64(s, 4, value) != SQLITE_OK)
            return Failed("writing", key);
        return StepDone(s, "writing", key);
    }

    bool HasKey(std::string_view key) override { return Read(key).has_value(); }

    bool DeleteKey(std::string_view key) override {
        if (!FitsBinding(key)) return true;  // could never have been stored
        StatementUse use(m_delete);
        if (BindText(m_delete.get(), 1, key) != SQLITE_OK) return Failed("deleting", key);
        return StepDone(m_delete.get(), "deleting", key);
    }

    bool DeleteAll() override {
        StatementUse use(m_deleteAll);
        return StepDone(m_deleteAll.get(), "deleting", "every key");
    }

    bool Flush() override {
        if (m_batchDepth > 0) {
            // A checkpoint cannot cover a transaction still open, and committing it here would
            // split the caller's batch.
            spdlog::error("Preferences: Flush called inside a batch; commit the batch first");
            return false;
        }
        int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            spdlog::error("Preferences: checkpoint of {} failed: {}", m_path, sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    void BeginBatch() override {
        if (m_batchDepth++ > 0) return;
        m_batchOpen = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!m_batchOpen) {
            // The writes of this batch then commit one by one, which is still safe for each key.
            spdlog::error("Preferences: starting a batch failed: {}", sqlite3_errmsg(m_db));
        }
    }

    bool CommitBatch() override {
        if (m_batchDepth == 0) {
            spdlog::error("Preferences: CommitBatch without BeginBatch");
            return false;
        }
        if (--m_batchDepth > 0) return true;
        if (!m_batchOpen) return false;  // BEGIN failed and said so; the batch was not atomic
        m_batchOpen = false;
        if (sqlite3_get_autocommit(m_db)) {
            // SQLite rolls a transaction back by itself after some failed writes (disk full, I/O):
            // the writes before it are gone too.
            spdlog::error("Preferences: a batch was rolled back after a failed write");
            return false;
        }
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            spdlog::error("Preferences: committing a batch failed: {}", sqlite3_errmsg(m_db));
            // A failed COMMIT may leave the transaction open; close it so later writes are not
            // swallowed by it.
            if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        return true;
    }

    bool IsPersistent() const override { return true; }

private:
    bool PrepareOne(Statement& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            spdlog::error("Preferences: {} is not a usable preference store: {}", m_path,
                          sqlite3_errmsg(m_db));
            sqlite3_finalize(s);
            return false;
        }
        out.reset(s);
        return true;
    }

    std::optional<StoredValue> Read(std::string_view key) {
        if (!FitsBinding(key)) return std::nullopt;
        StatementUse use(m_select);
        sqlite3_stmt* s = m_select.get();
        if (BindText(s, 1, key) != SQLITE_OK) {
            Failed("reading", key);
            return std::nullopt;
        }
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) {
            Failed("reading", key);
            return std::nullopt;
        }
        int kind = sqlite3_column_int(s, 0);
        if (kind == static_cast<int>(Kind::Text)) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            int bytes = sqlite3_column_bytes(s, 1);
            return StoredValue{Kind::Text,
                               text ? std::string(text, static_cast<size_t>(bytes)) : std::string()};
        }
        if (kind == static_cast<int>(Kind::Integer)) {
            return StoredValue{Kind::Integer, {}, sqlite3_column_int64(s, 2)};
        }
        return std::nullopt;  // a row this game never wrote
    }

    bool StepDone(sqlite3_stmt* s, const char* what, std::string_view key) {
        if (sqlite3_step(s) != SQLITE_DONE) return Failed(what, key);
        return true;
    }

    bool Failed(const char* what, std::string_view key) {
        spdlog::error("Preferences: {} '{}' failed: {}", what, key, sqlite3_errmsg(m_db));
        return false;
    }

    sqlite3* m_db;
    std::string m_path;
    Statement m_select, m_upsert, m_delete, m_deleteAll;
    int m_batchDepth = 0;
    bool m_batchOpen = false;  // the outermost BeginBatch started a transaction
};

bool Exec(sqlite3* db, const char* sql, const std::string& path) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        spdlog::error("Preferences: {} is not a usable preference store ({}): {}", path, sql,
                      sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Answers the journal mode SQLite settled on ("wal" unless the file system cannot share memory).
std::string EnterWalMode(sqlite3* db, const std::string& path) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &raw, nullptr) != SQLITE_OK) {
        spdlog::error("Preferences: {} is not a usable preference store: {}", path, sqlite3_errmsg(db));
        sqlite3_finalize(raw);
        return {};
    }
    Statement s(raw);
    if (sqlite3_step(s.get()) != SQLITE_ROW) {
        spdlog::error("Preferences: {} is not a usable preference store: {}", path, sqlite3_errmsg(db));
        return {};
    }
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return mode ? std::string(mode) : std::string("unknown");
}

}  // namespace

std::unique_ptr<IPreferenceStore> OpenSqlitePreferenceStore(const std::string& path) {
    if (path.empty()) {
        // SQLite would quietly open a temporary database, which is not what the caller asked for.
        spdlog::error("Preferences: no path given for the preference store");
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        spdlog::error("Preferences: cannot open {}: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // SQLite reads the file lazily: a damaged or foreign file shows up on the first statement.
    std::string mode = EnterWalMode(db, path);
    if (mode.empty()) {
        sqlite3_close(db);
        return nullptr;
    }
    if (mode != "wal") {
        spdlog::warn("Preferences: {} stays in journal mode '{}'; writes remain atomic but slower", path,
                     mode);
    }
    if (!Exec(db, "PRAGMA synchronous=NORMAL", path) ||
        !Exec(db,
              "CREATE TABLE IF NOT EXISTS preferences ("
              "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER) WITHOUT ROWID",
              path)) {
        sqlite3_close(db);
        return nullptr;
    }

    auto store = std::make_unique<SqlitePreferenceStore>(db, path);
    if (!store->Prepare()) return nullptr;  // the store's destructor closes the database
    return store;
}

}  // namespace platform
