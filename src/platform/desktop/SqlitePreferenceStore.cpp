// The preference store as two SQLite files in WAL mode: the keys, and beside them the backup copies
// (keys ending in ".bac"), so that one damaged page or file never takes a key and its backup.
//
// Outside a batch every write is a single statement in autocommit mode, so it is its own
// transaction; a batch wraps its writes in BEGIN/COMMIT on both files (a file the batch did not write
// commits nothing). Keys and values only ever travel as bound parameters. Values are never logged (a
// few of them are tokens); key names are.
//
// The write-ahead logs stay small: after a commit that leaves more than kCheckpointFrames pages in a
// log, the log is checkpointed and truncated (without waiting for other readers), and
// journal_size_limit caps what a log that could not be truncated keeps on disk.
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/PreferenceStore.hpp"

namespace platform {
namespace {

constexpr int kBusyTimeoutMs = 200;
constexpr int kCheckpointFrames = 16;         // pages in a log before it is checkpointed and truncated
constexpr int kJournalSizeLimit = 64 * 1024;  // bytes a log keeps after a checkpoint it could not truncate
constexpr auto kFirstReopenWait = std::chrono::seconds(1);  // doubles after each try that fails
constexpr auto kLongestReopenWait = std::chrono::seconds(32);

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

bool IsBackupKey(std::string_view key) {
    return key.size() >= 4 && key.substr(key.size() - 4) == ".bac";
}

struct StoredValue {
    Kind kind;
    std::string text;
    int64_t number = 0;
};

using Rows = std::map<std::string, StoredValue, std::less<>>;

enum class OpenFailure { None, Damaged, Unwritable };

OpenFailure Classify(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::Damaged
                                                                 : OpenFailure::Unwritable;
}

// Keeps a log short: checkpoints and truncates it once it holds more than a few pages. Other
// connections are not waited for; what they still read stays for the next commit's try.
int TruncateLongLog(void*, sqlite3* db, const char* name, int frames) {
    if (frames < kCheckpointFrames) return SQLITE_OK;
    sqlite3_busy_timeout(db, 0);
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return SQLITE_OK;
}

// One SQLite file holding one `preferences` table.
class StoreFile {
public:
    StoreFile(sqlite3* db, std::string path, bool writable)
        : m_db(db), m_path(std::move(path)), m_writable(writable) {}
    ~StoreFile() {
        if (m_inTransaction && !sqlite3_get_autocommit(m_db)) {
            // A batch is all or nothing; one never committed must not land half-way.
            spdlog::warn("Preferences: closing {} with an uncommitted batch; its writes are dropped", m_path);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        m_select.reset();
        m_upsert.reset();
        m_delete.reset();
        m_deleteAll.reset();
        m_all.reset();
        sqlite3_close(m_db);
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const std::string& Path() const { return m_path; }
    bool Writable() const { return m_writable; }
    sqlite3* Db() const { return m_db; }

    // Prepares the cached statements; answers the failing code (SQLITE_OK when all are ready).
    int Prepare() {
        int rc = SQLITE_OK;
        if ((rc = PrepareOne(m_select, "SELECT kind, text, num FROM preferences WHERE key = ?1")) ||
            (rc = PrepareOne(
                 m_upsert,
                 "INSERT OR REPLACE INTO preferences (key, kind, text, num) VALUES (?1, ?2, ?3, ?4)")) ||
            (rc = PrepareOne(m_delete, "DELETE FROM preferences WHERE key = ?1")) ||
            (rc = PrepareOne(m_deleteAll, "DELETE FROM preferences")) ||
            (rc = PrepareOne(m_all, "SELECT key, kind, text, num FROM preferences")))
            return rc;
        return SQLITE_OK;
    }

    std::optional<StoredValue> Read(std::string_view key) {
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
        return ValueOf(s, 0);
    }

    // Every row; stops at the first that does not read.
    Rows ReadAll() {
        Rows rows;
        StatementUse use(m_all);
        while (sqlite3_step(m_all.get()) == SQLITE_ROW)
            if (auto v = ValueOf(m_all.get(), 1)) rows.insert_or_assign(KeyOf(m_all.get()), std::move(*v));
        return rows;
    }

    bool Write(std::string_view key, const StoredValue& value) {
        if (!m_writable) return false;
        StatementUse use(m_upsert);
        sqlite3_stmt* s = m_upsert.get();
        const bool bound =
            BindText(s, 1, key) == SQLITE_OK &&
            sqlite3_bind_int(s, 2, static_cast<int>(value.kind)) == SQLITE_OK &&
            (value.kind == Kind::Text
                 ? BindText(s, 3, value.text) == SQLITE_OK && sqlite3_bind_null(s, 4) == SQLITE_OK
                 : sqlite3_bind_null(s, 3) == SQLITE_OK &&
                       sqlite3_bind_int64(s, 4, value.number) == SQLITE_OK);
        if (!bound) return Failed("writing", key);
        return StepDone(s, "writing", key);
    }

    // Puts rows into a file that refuses writes (a stand-in in memory), once, as it is made.
    void Fill(const Rows& rows) {
        m_writable = true;
        for (const auto& [key, value] : rows) Write(key, value);
        m_writable = false;
    }

    bool Delete(std::string_view key) {
        if (!m_writable) return false;
        StatementUse use(m_delete);
        if (BindText(m_delete.get(), 1, key) != SQLITE_OK) return Failed("deleting", key);
        return StepDone(m_delete.get(), "deleting", key);
    }

    bool DeleteAll() {
        if (!m_writable) return false;
        StatementUse use(m_deleteAll);
        return StepDone(m_deleteAll.get(), "deleting", "every key");
    }

    bool Checkpoint() {
        if (!m_writable) return true;  // nothing of ours is in its log
        int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc == SQLITE_BUSY) {
            // Another connection still reads the log: everything it allows is in the main file, which
            // is what a flush promises; the log is truncated by a later commit.
            rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            spdlog::error("Preferences: checkpoint of {} failed: {}", m_path, sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

    bool Begin() {
        m_inTransaction = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!m_inTransaction) spdlog::error("Preferences: starting a batch failed: {}", sqlite3_errmsg(m_db));
        return m_inTransaction;
    }

    bool Commit() {
        if (!m_inTransaction) return false;  // BEGIN failed and said so; the batch was not atomic
        m_inTransaction = false;
        if (sqlite3_get_autocommit(m_db)) {
            // SQLite rolls a transaction back by itself after some failed writes (disk full, I/O):
            // the writes before it are gone too.
            spdlog::error("Preferences: a batch on {} was rolled back after a failed write", m_path);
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

private:
    int PrepareOne(Statement& out, const char* sql) {
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) {
            spdlog::error("Preferences: {} is not a usable preference store: {}", m_path,
                          sqlite3_errmsg(m_db));
            sqlite3_finalize(s);
            return rc;
        }
        out.reset(s);
        return SQLITE_OK;
    }

    static std::string KeyOf(sqlite3_stmt* s) {
        const auto* key = static_cast<const char*>(sqlite3_column_blob(s, 0));
        return key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(s, 0))) : std::string();
    }

    static std::optional<StoredValue> ValueOf(sqlite3_stmt* s, int first) {
        const int kind = sqlite3_column_int(s, first);
        if (kind == static_cast<int>(Kind::Text)) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, first + 1));
            const int bytes = sqlite3_column_bytes(s, first + 1);
            return StoredValue{Kind::Text,
                               text ? std::string(text, static_cast<size_t>(bytes)) : std::string()};
        }
        if (kind == static_cast<int>(Kind::Integer))
            return StoredValue{Kind::Integer, {}, sqlite3_column_int64(s, first + 2)};
        return std::nullopt;  // a row this game never wrote
    }

    bool StepDone(sqlite3_stmt* s, const char* what, std::string_view key) {
        if (sqlite3_step(s) != SQLITE_DONE) return Failed(what, key);
        return true;
    }

    bool Failed(const char* what, std::string_view key) {
        spdlog::error("Preferences: {} '{}' in {} failed: {}", what, key, m_path, sqlite3_errmsg(m_db));
        return false;
    }

    sqlite3* m_db;
    std::string m_path;
    bool m_writable;
    bool m_inTransaction = false;
    Statement m_select, m_upsert, m_delete, m_deleteAll, m_all;
};

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Answers the first column of the first row of `sql` as text, or none with `rc` set.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    Statement s(raw);
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return std::nullopt;
    rc = SQLITE_OK;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return std::string(text ? text : "");
}

// An empty store in memory that refuses writes: what a read-only folder without a store reads as.
std::unique_ptr<StoreFile> EmptyReadOnly(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        Exec(db,
             "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, "
             "num INTEGER) WITHOUT ROWID") != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    auto file = std::make_unique<StoreFile>(db, path, false);
    if (file->Prepare() != SQLITE_OK) return nullptr;
    return file;
}

struct Opened {
    std::unique_ptr<StoreFile> file;
    OpenFailure failure = OpenFailure::None;
};

Opened OpenFileAs(const std::string& path, bool readOnly, bool immutable);

Opened OpenFile(const std::string& path, bool readOnly) {
    if (!readOnly) return OpenFileAs(path, false, false);
    Opened opened = OpenFileAs(path, true, false);
    if (opened.file || opened.failure == OpenFailure::Damaged) return opened;
    // Reading a WAL store needs its shared-memory file, which a read-only folder may not have: then
    // the file is read as it is, without its log (which a clean shutdown leaves empty).
    return OpenFileAs(path, true, true);
}

std::string UriOf(const std::string& path) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// Opens `path` for reading and writing (creating it), or for reading only. A file SQLite reads as
// damaged, or whose quick integrity check fails, is refused as Damaged; anything else that fails as
// Unwritable. Every failure is logged once.
Opened OpenFileAs(const std::string& path, bool readOnly, bool immutable) {
    sqlite3* db = nullptr;
    const int flags =
        readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const std::string name = readOnly ? UriOf(path) + (immutable ? "?immutable=1" : "?mode=ro") : path;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    auto fail = [&](int code, const char* step) {
        spdlog::error("Preferences: {} is not a usable preference store ({}): {}", path, step,
                      db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        sqlite3_close(db);
        return Opened{nullptr, Classify(code)};
    };
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // SQLite reads the file lazily: a damaged or foreign file shows up on the first statement.
    if (!readOnly) {
        const auto mode = QueryText(db, "PRAGMA journal_mode=WAL", rc);
        if (!mode) return fail(rc, "journal mode");
        if (*mode != "wal")
            spdlog::warn("Preferences: {} stays in journal mode '{}'; writes remain atomic but slower", path,
                         *mode);
        const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(kJournalSizeLimit);
        if ((rc = Exec(db, "PRAGMA synchronous=NORMAL")) || (rc = Exec(db, limit.c_str())) ||
            (rc = Exec(db,
                       "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                       "NOT NULL, text TEXT, num INTEGER) WITHOUT ROWID")))
            return fail(rc, "set-up");
        sqlite3_wal_hook(db, TruncateLongLog, nullptr);
    }
    const auto check = QueryText(db, "PRAGMA quick_check", rc);
    if (!check) return fail(rc, "integrity check");
    if (*check != "ok") {
        spdlog::error("Preferences: {} fails its integrity check: {}", path, *check);
        sqlite3_close(db);
        return Opened{nullptr, OpenFailure::Damaged};
    }
    auto file = std::make_unique<StoreFile>(db, path, !readOnly);
    if (int prepared = file->Prepare(); prepared != SQLITE_OK) {
        // A readable file without our table (an empty one in a read-only folder) holds nothing of
        // ours; one with a foreign schema is not ours to write over.
        const bool empty = readOnly && (prepared & 0xff) == SQLITE_ERROR;
        if (!empty) return Opened{nullptr, Classify(prepared)};
        return Opened{EmptyReadOnly(path), OpenFailure::None};
    }
    return Opened{std::move(file), OpenFailure::None};
}

// Moves the rows that are in `from` under backup keys into `to`: copied and committed first, then
// deleted, so a kill between the two leaves both copies and the next opening finishes the move.
bool MoveBackups(StoreFile& from, StoreFile& to) {
    Rows moving;
    for (auto& [key, value] : from.ReadAll())
        if (IsBackupKey(key)) moving.emplace(key, std::move(value));
    if (moving.empty()) return true;
    to.Begin();
    bool ok = true;
    for (const auto& [key, value] : moving) ok = ok && to.Write(key, value);
    if (!to.Commit() || !ok) return false;
    from.Begin();
    for (const auto& [key, value] : moving) ok = ok && from.Delete(key);
    if (!from.Commit() || !ok) return false;
    spdlog::info("Preferences: {} backup copies moved from {} to {}", moving.size(), from.Path(), to.Path());
    return true;
}

// Every row of the damaged file that still reads. SQLite's recovery extension (sqlite3_recover) is
// not part of the library Debian 12 ships, so the table is walked in key order from both ends: a bad
// page in the middle stops each walk, and together they return everything before and after it. Rows
// behind a lost interior page stay in the kept file; the backups' own file covers them.
void SalvageWith(const std::string& name, Rows& rows);

Rows Salvage(const std::string& path) {
    Rows rows;
    for (const char* mode : {"?mode=ro", "?immutable=1"}) {
        SalvageWith(UriOf(path) + mode, rows);
        if (!rows.empty()) break;
    }
    return rows;
}

void SalvageWith(const std::string& name, Rows& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // A damaged schema page must not hide the table; nothing is written through this connection.
    Exec(db, "PRAGMA writable_schema=ON");
    for (const char* sql : {"SELECT key, kind, text, num FROM preferences ORDER BY key",
                            "SELECT key, kind, text, num FROM preferences ORDER BY key DESC"}) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            continue;
        }
        Statement s(raw);
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const auto* key = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
            if (!key) continue;
            StoredValue v;
            const int kind = sqlite3_column_int(s.get(), 1);
            if (kind == static_cast<int>(Kind::Text)) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2));
                v = {Kind::Text,
                     text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s.get(), 2))) : ""};
            } else if (kind == static_cast<int>(Kind::Integer)) {
                v = {Kind::Integer, {}, sqlite3_column_int64(s.get(), 3)};
            } else {
                continue;
            }
            rows.insert_or_assign(std::string(key, static_cast<size_t>(sqlite3_column_bytes(s.get(), 0))),
                                  std::move(v));
        }
    }
    sqlite3_close(db);
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Moves the damaged file and its logs aside; answers where it went, or "" when it could not move.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    // The player is told this name: a full one, whatever folder the game was started from.
    std::error_code absoluteError;
    const std::string base = fs::absolute(path, absoluteError).string() + ".damaged-" + TimeStamp();
    std::string kept = base;
    for (int n = 2; fs::exists(kept); ++n) kept = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, kept, ec);
    if (ec) {
        spdlog::error("Preferences: the damaged {} could not be moved aside: {}", path, ec.message());
        return {};
    }
    for (const char* log : {"-wal", "-shm"}) {
        std::error_code logError;
        if (fs::exists(path + log, logError)) fs::rename(path + log, kept + log, logError);
    }
    return kept;
}

// Opens one file of the player's store whatever state it is in (see OpenPlayerPreferenceStore).
std::unique_ptr<StoreFile> OpenOrMend(const std::string& path, StoreCondition& condition) {
    Opened opened = OpenFile(path, false);
    if (opened.file) return std::move(opened.file);
    if (opened.failure == OpenFailure::Damaged) {
        Rows rows = Salvage(path);
        const std::string kept = MoveAside(path);
        if (!kept.empty()) {
            Opened fresh = OpenFile(path, false);
            if (fresh.file) {
                fresh.file->Begin();
                size_t carried = 0;
                for (const auto& [key, value] : rows) carried += fresh.file->Write(key, value) ? 1 : 0;
                fresh.file->Commit();
                spdlog::error(
                    "Preferences: {} was damaged; it was kept as {} and the {} entries that could be read "
                    "were carried into a new store",
                    path, kept, carried);
                condition.recovered = true;
                condition.keptAt = condition.keptAt.empty() ? kept : condition.keptAt + ", " + kept;
                return std::move(fresh.file);
            }
        }
        // Nowhere to write a mended store: what could be read is played on, read-only.
        auto file = EmptyReadOnly(path);
        if (!file) return nullptr;
        file->Fill(rows);
        condition.readOnly = true;
        return file;
    }
    Opened readable = OpenFile(path, true);
    if (readable.file) {
        spdlog::warn("Preferences: {} opens read-only: progress is not kept until it takes writes again",
                     path);
        condition.readOnly = true;
        return std::move(readable.file);
    }
    if (!std::filesystem::exists(path)) {
        condition.readOnly = true;
        spdlog::warn("Preferences: {} cannot be created: progress is not kept until it can", path);
        return EmptyReadOnly(path);
    }
    return nullptr;
}

class SqlitePreferenceStore final : public IPreferenceStore {
public:
    SqlitePreferenceStore(std::unique_ptr<StoreFile> main, std::unique_ptr<StoreFile> backup, bool mends,
                          StoreCondition condition)
        : m_main(std::move(main)),
          m_backup(std::move(backup)),
          m_mends(mends),
          m_condition(std::move(condition)) {}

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
        return Write(key, StoredValue{Kind::Text, std::string(value)});
    }

    bool SetInt(std::string_view key, int32_t value) override {
        if (!FitsBinding(key)) {
            spdlog::error("Preferences: key '{}...' is too large to store", key.substr(0, 64));
            return false;
        }
        return Write(key, StoredValue{Kind::Integer, {}, value});
    }

    bool HasKey(std::string_view key) override { return Read(key).has_value(); }

    bool DeleteKey(std::string_view key) override {
        if (!FitsBinding(key)) return true;  // could never have been stored
        if (!Writable()) return false;
        return FileOf(key).Delete(key);
    }

    bool DeleteAll() override {
        if (!Writable()) return false;
        const bool main = m_main->DeleteAll();
        const bool backup = m_backup->DeleteAll();
        return main && backup;
    }

    bool Flush() override {
        if (m_batchDepth > 0) {
            // A checkpoint cannot cover a transaction still open, and committing it here would
            // split the caller's batch.
            spdlog::error("Preferences: Flush called inside a batch; commit the batch first");
            return false;
        }
        const bool main = m_main->Checkpoint();
        const bool backup = m_backup->Checkpoint();
        return main && backup;
    }

    void BeginBatch() override {
        if (m_batchDepth > 0) {
            ++m_batchDepth;
            return;
        }
        const bool writable = Writable();
        m_batchDepth = 1;
        m_batchOpen = false;
        if (!writable) return;
        // The writes of a batch that could not begin commit one by one, which is still safe for each key.
        const bool main = m_main->Begin();
        const bool backup = m_backup->Begin();
        m_batchOpen = main && backup;
    }

    bool CommitBatch() override {
        if (m_batchDepth == 0) {
            spdlog::error("Preferences: CommitBatch without BeginBatch");
            return false;
        }
        if (--m_batchDepth > 0) return true;
        if (!m_main->Writable()) return false;
        const bool open = m_batchOpen;
        m_batchOpen = false;
        const bool main = m_main->Commit();
        const bool backup = m_backup->Commit();
        return open && main && backup;
    }

    bool IsPersistent() const override { return true; }

    StoreCondition Condition() const override { return m_condition; }

private:
    StoreFile& FileOf(std::string_view key) { return IsBackupKey(key) ? *m_backup : *m_main; }

    std::optional<StoredValue> Read(std::string_view key) {
        if (!FitsBinding(key)) return std::nullopt;
        return FileOf(key).Read(key);
    }

    bool Write(std::string_view key, const StoredValue& value) {
        if (!Writable()) return false;
        return FileOf(key).Write(key, value);
    }

    // Whether writes can go through; a read-only player's store tries to open itself for writing
    // again (outside a batch, at most once a second).
    bool Writable() {
        if (m_main->Writable() && m_backup->Writable()) return true;
        if (!m_mends || m_batchDepth > 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (m_lastReopen && now - *m_lastReopen < m_reopenWait) return false;
        m_lastReopen = now;
        // Each failing try logs; waiting longer each time keeps a long read-only session's log short.
        m_reopenWait = std::min<std::chrono::steady_clock::duration>(m_reopenWait * 2, kLongestReopenWait);
        Opened main = OpenFile(m_main->Path(), false);
        if (!main.file) return false;
        Opened backup = OpenFile(m_backup->Path(), false);
        if (!backup.file) return false;
        m_reopenWait = kFirstReopenWait;
        MoveBackups(*main.file, *backup.file);
        m_main = std::move(main.file);
        m_backup = std::move(backup.file);
        m_condition.readOnly = false;
        spdlog::info("Preferences: {} takes writes again", m_main->Path());
        return true;
    }

    std::unique_ptr<StoreFile> m_main, m_backup;
    bool m_mends;  // the player's store: tries to become writable again
    StoreCondition m_condition;
    std::optional<std::chrono::steady_clock::time_point> m_lastReopen;
    std::chrono::steady_clock::duration m_reopenWait = kFirstReopenWait;
    int m_batchDepth = 0;
    bool m_batchOpen = false;  // the outermost BeginBatch started a transaction on both files
};

}  // namespace

std::string BackupStorePath(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string name = p.stem().string() + "-backup" + p.extension().string();
    return (p.parent_path() / name).string();
}

std::unique_ptr<IPreferenceStore> OpenSqlitePreferenceStore(const std::string& path) {
    if (path.empty()) {
        // SQLite would quietly open a temporary database, which is not what the caller asked for.
        spdlog::error("Preferences: no path given for the preference store");
        return nullptr;
    }
    Opened main = OpenFile(path, false);
    if (!main.file) return nullptr;
    Opened backup = OpenFile(BackupStorePath(path), false);
    if (!backup.file) return nullptr;
    MoveBackups(*main.file, *backup.file);
    return std::make_unique<SqlitePreferenceStore>(std::move(main.file), std::move(backup.file), false,
                                                   StoreCondition{});
}

std::unique_ptr<IPreferenceStore> OpenPlayerPreferenceStore(const std::string& path) {
    if (path.empty()) {
        spdlog::error("Preferences: no path given for the preference store");
        return nullptr;
    }
    StoreCondition condition;
    auto main = OpenOrMend(path, condition);
    if (!main) return nullptr;
    auto backup = OpenOrMend(BackupStorePath(path), condition);
    if (!backup) return nullptr;
    if (main->Writable() && backup->Writable()) {
        MoveBackups(*main, *backup);
    } else if (main->Writable() != backup->Writable()) {
        // Both files take writes or neither: a half-writable store would keep primaries without
        // backups. The writable one is reopened for reading; writes resume for both together.
        condition.readOnly = true;
    }
    return std::make_unique<SqlitePreferenceStore>(std::move(main), std::move(backup), true,
                                                   std::move(condition));
}

}  // namespace platform
