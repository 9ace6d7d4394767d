/*
 * Keeps boards, profiles, events, warehouse rows and the score check queue in one SQLite database
 * over one connection. The public calls take m_mutex and then use private helpers such as Prepare,
 * FindBoard and StandingIn, which expect it to be held already. Reads find a board through
 * FindBoard, which hides ended periods, while writes go through BoardForWrite, which creates or
 * restarts the board. Each board row carries a player count that must change in the same
 * transaction as its entries. A background thread deletes ended boards in small steps.
 */
#include "SqliteStore.hpp"

#include <algorithm>
#include <chrono>

namespace vexa {

namespace {

// The entries_rank index has the exact order of the lists (score down, then time, then user), so
// ranks and pages can be read from it. Marks use the board's text key and their own expiry, so
// they need no row in boards. In checks, queued stays 1 until the check is acknowledged, an empty
// owner means nobody has it, lease is the time in milliseconds it was last taken or touched, and
// an empty build means any verifier may take it. The warehouse_once index leaves out empty insert
// ids, so such rows may repeat.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS boards(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,
  expires INTEGER NOT NULL, players INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS entries(board INTEGER NOT NULL, user TEXT NOT NULL, score INTEGER NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(board, user)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS entries_rank ON entries(board, score DESC, at, user);
CREATE TABLE IF NOT EXISTS requests(board INTEGER NOT NULL, id TEXT NOT NULL, at INTEGER NOT NULL,
  PRIMARY KEY(board, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS profiles(game TEXT NOT NULL, user TEXT NOT NULL, json TEXT NOT NULL,
  PRIMARY KEY(game, user)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS retention(game TEXT NOT NULL, user TEXT NOT NULL, day INTEGER NOT NULL,
  version TEXT NOT NULL, PRIMARY KEY(game, user, day)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS logs(id INTEGER PRIMARY KEY, game TEXT NOT NULL, line TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ad_revenue(id INTEGER PRIMARY KEY, game TEXT NOT NULL, user TEXT NOT NULL,
  revenue TEXT NOT NULL, network TEXT NOT NULL, unit TEXT NOT NULL, placement TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS event_batches(game TEXT NOT NULL, user TEXT NOT NULL, batch TEXT NOT NULL,
  at INTEGER NOT NULL, PRIMARY KEY(game, user, batch)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, game TEXT NOT NULL, user TEXT NOT NULL,
  event TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_user ON events(game, user, id);
CREATE TABLE IF NOT EXISTS warehouse_rows(id INTEGER PRIMARY KEY, tbl TEXT NOT NULL,
  insert_id TEXT NOT NULL, row TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS marks(board TEXT NOT NULL, user TEXT NOT NULL, mark TEXT NOT NULL,
  expires INTEGER NOT NULL, PRIMARY KEY(board, user)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS checks(seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, body TEXT NOT NULL,
  status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', build TEXT NOT NULL DEFAULT '',
  queued INTEGER NOT NULL, owner TEXT NOT NULL DEFAULT '', lease INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS checks_queue ON checks(queued, seq);
CREATE TABLE IF NOT EXISTS replays(digest TEXT PRIMARY KEY, owner TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS builds(build TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS warehouse_tbl ON warehouse_rows(tbl);
CREATE UNIQUE INDEX IF NOT EXISTS warehouse_once ON warehouse_rows(tbl, insert_id) WHERE insert_id <> '';
-- The heartbeat rows with their ten columns, as the warehouse table has them.
CREATE VIEW IF NOT EXISTS warehouse_heartbeat AS SELECT id, tbl,
  json_extract(row, '$.UserKey') AS UserKey,
  json_extract(row, '$.Platform') AS Platform,
  json_extract(row, '$.Country') AS Country,
  json_extract(row, '$.Version') AS Version,
  json_extract(row, '$.InstallVersion') AS InstallVersion,
  json_extract(row, '$.InstallTime') AS InstallTime,
  json_extract(row, '$.Playday') AS Playday,
  json_extract(row, '$.Gametime') AS Gametime,
  json_extract(row, '$.GametimeTotal') AS GametimeTotal,
  json_extract(row, '$.ABType') AS ABType
  FROM warehouse_rows;
)";

int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Binds, steps and resets one cached statement; a failure throws StoreError with SQLite's message.
class SqliteStore::Statement {
public:
    // Needs m_mutex held. The sqlite3_stmt belongs to the cache and is shared by everyone using
    // the same literal, so two of these objects on one literal must not be alive at once: they
    // would step and rebind the same statement. Hence the inner blocks around some lookups below.
    Statement(SqliteStore& store, const char* sql) : m_db(store.m_db), m_stmt(store.Prepare(sql)) {}
    // The reset ends a read that stopped before its last row, which would otherwise stay open on
    // the cached statement. Bindings survive a reset, so they are cleared separately and no old
    // value leaks into the next use.
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter numbers start at 1, as in ?1, while the column numbers of Int and Text start at 0.
    Statement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(m_stmt, i, v));
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone by the
        // time the statement is stepped.
        Check(sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }
    // Steps to the end and drops any rows; a write is finished only when its statement is done.
    void Run() {
        while (Step()) {
        }
    }
    int64_t Int(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string Text(int col) const {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. NULL reads as an empty string, so use IsNull where the two differ.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }
    bool IsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

private:
    void Check(int rc) const {
        if (rc != SQLITE_OK) throw StoreError(std::string("sqlite bind: ") + sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

// Without a clock of its own the store uses the system time in seconds, the unit board expiries
// are compared in. A purge interval of 0 or less starts no thread, and ended boards are then
// deleted only when PurgeExpired is called.
SqliteStore::SqliteStore(const std::string& path, std::function<int64_t()> nowSeconds,
                         int purgeIntervalSeconds)
    : m_now(nowSeconds ? std::move(nowSeconds) : SystemSeconds) {
    // One connection shared under m_mutex: FULLMUTEX guards against a forgotten lock too.
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message is copied first because it belongs to the handle. A failed open can still
        // leave a handle behind, so it has to be closed.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw StoreError("sqlite: cannot open " + path + ": " + message);
    }
    // Waits up to 5 seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    // The destructor does not run when a constructor throws, so the connection is closed here.
    try {
        Exec("PRAGMA journal_mode=WAL");
        // With the write-ahead log this syncs less often: a power loss may drop the latest commits
        // but does not corrupt the database.
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=OFF");
        Exec(kSchema);
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
    // Started last, so the thread finds the connection and the tables ready.
    if (purgeIntervalSeconds > 0)
        m_purgeThread = std::thread([this, purgeIntervalSeconds] { PurgeLoop(purgeIntervalSeconds); });
}

// The order matters: the purge thread uses the cached statements, so it is joined before they are
// finalized, and sqlite3_close refuses a connection that still has statements.
SqliteStore::~SqliteStore() {
    {
        // Set under the mutex the purge thread waits on; otherwise the flag could change between
        // its test and its sleep, and the wake-up would be missed until the next interval.
        std::lock_guard lock(m_purgeMutex);
        m_stopping = true;
    }
    m_purgeWake.notify_all();
    if (m_purgeThread.joinable()) m_purgeThread.join();
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

// Returns the cached statement for this text, or prepares and caches it on first use. The cache
// owns it until the destructor, so callers must not finalize it. A text built at run time must not
// be passed: its address could be reused for other SQL and find the wrong statement.
sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
    // Keyed by the literal's address: every statement text lives in this file.
    if (const auto it = m_statements.find(sql); it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(m_db));
    m_statements.emplace(sql, stmt);
    return stmt;
}

// For SQL that is not cached: it may hold several statements, as the schema does, and takes no
// parameters.
void SqliteStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied before the free, as SQLite allocated the text.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("sqlite: " + message);
    }
}

// Runs body between BEGIN and COMMIT, and rolls back and passes the exception on if either body or
// COMMIT throws. The caller holds m_mutex. Calls cannot be nested, since SQLite refuses a BEGIN
// inside a transaction. A plain return from body commits, even when body decided to change
// nothing.
template <typename F>
auto SqliteStore::InTransaction(F&& body) -> decltype(body()) {
    // IMMEDIATE takes the write lock at the start, so a body that reads first cannot fail later
    // when it turns to writing. It stands outside the try because a failed BEGIN leaves nothing to
    // roll back.
    Exec("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            Exec("COMMIT");
        } else {
            // Kept until COMMIT has succeeded, so a caller never gets a result that was not
            // stored.
            auto result = body();
            Exec("COMMIT");
            return result;
        }
    } catch (...) {
        // Called directly and its result ignored, so a failing rollback cannot replace the
        // exception being passed on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The board for reading, or none when it was never written or its period has ended. It creates
// nothing.
std::optional<SqliteStore::BoardRow> SqliteStore::FindBoard(const BoardId& board) {
    Statement s(*this, "SELECT id, expires, players FROM boards WHERE key = ?1");
    s.Bind(1, board.key);
    if (!s.Step()) return std::nullopt;
    const int64_t expires = s.Int(1);
    // An expiry of 0 means the board never ends. The end second itself is already outside: with
    // expires 1000, the board is gone when the clock reads 1000.
    if (expires != 0 && expires <= m_now()) return std::nullopt;
    return BoardRow{s.Int(0), s.Int(2)};
}

// The board for writing: the live one, an ended one emptied for reuse, or a new one. It can take
// several statements, so it must run inside InTransaction. A live board keeps the expiry it was
// created with, whatever board.expiresAt says now.
SqliteStore::BoardRow SqliteStore::BoardForWrite(const BoardId& board) {
    {
        Statement s(*this, "SELECT id, expires, players FROM boards WHERE key = ?1");
        s.Bind(1, board.key);
        if (s.Step()) {
            const int64_t id = s.Int(0);
            const int64_t expires = s.Int(1);
            const int64_t players = s.Int(2);
            if (expires == 0 || expires > m_now()) return {id, players};
            // An ended period written again (a clock set back): it starts empty, as a new board would.
            Statement(*this, "DELETE FROM entries WHERE board = ?1").Bind(1, id).Run();
            Statement(*this, "DELETE FROM requests WHERE board = ?1").Bind(1, id).Run();
            Statement(*this, "UPDATE boards SET expires = ?2, players = 0 WHERE id = ?1")
                .Bind(1, id)
                .Bind(2, board.expiresAt)
                .Run();
            // The row and its id are reused, since the key is unique and a second row for it could
            // not be inserted.
            return {id, 0};
        }
    }
    Statement(*this, "INSERT INTO boards(key, expires, players) VALUES(?1, ?2, 0)")
        .Bind(1, board.key)
        .Bind(2, board.expiresAt)
        .Run();
    // The id column is the table's rowid, so this is the new board's id. No other insert can come
    // between, because the connection is held under m_mutex.
    return {sqlite3_last_insert_rowid(m_db), 0};
}

// The rank is 1 plus the players ahead. For a player with 50 points reached at time 20, against
// others with 70, 50 at time 10 and 50 at time 30, one is higher and one tied earlier, so the rank
// is 3. The order, down to the user key, must match the one in Rows, or a player's rank and place
// in a list would disagree.
Standing SqliteStore::StandingIn(const BoardRow& board, const std::string& userKey) {
    Standing standing;
    // Taken from the board row instead of counted, so the caller must pass a row that already
    // includes its own changes.
    standing.playerCount = board.Players;
    int64_t score = 0;
    int64_t at = 0;
    {
        Statement s(*this, "SELECT score, at FROM entries WHERE board = ?1 AND user = ?2");
        s.Bind(1, board.Id).Bind(2, userKey);
        // A player not on the board gets the player count alone; Around tells this case by a rank
        // of 0.
        if (!s.Step()) return standing;
        score = s.Int(0);
        at = s.Int(1);
    }
    // Two range counts over the rank index: higher scores, then equal scores reached earlier.
    Statement above(*this, "SELECT COUNT(*) FROM entries WHERE board = ?1 AND score > ?2");
    above.Bind(1, board.Id).Bind(2, score);
    above.Step();
    Statement ties(*this,
                   "SELECT COUNT(*) FROM entries WHERE board = ?1 AND score = ?2 AND "
                   "(at < ?3 OR (at = ?3 AND user < ?4))");
    ties.Bind(1, board.Id).Bind(2, score).Bind(3, at).Bind(4, userKey);
    ties.Step();
    standing.rank = 1 + above.Int(0) + ties.Int(0);
    standing.score = score;
    return standing;
}

// One page in rank order; offset counts from 0. The left join keeps players who have no profile
// for this game, with an empty profileJson.
std::vector<Entry> SqliteStore::Rows(const BoardRow& board, int64_t offset, int64_t count,
                                     const std::string& game) {
    std::vector<Entry> rows;
    Statement s(*this,
                "SELECT e.user, e.score, p.json FROM entries e LEFT JOIN profiles p ON p.game = ?4 AND "
                "p.user = e.user WHERE e.board = ?1 ORDER BY e.score DESC, e.at, e.user LIMIT ?2 OFFSET ?3");
    s.Bind(1, board.Id).Bind(2, count).Bind(3, offset).Bind(4, game);
    while (s.Step()) {
        Entry e;
        e.userKey = s.Text(0);
        e.score = s.Int(1);
        // The row is not yet in the list, so with offset 20 the third row sees a size of 2 and
        // gets rank 23.
        e.rank = offset + static_cast<int64_t>(rows.size()) + 1;
        e.profileJson = s.IsNull(2) ? std::string() : s.Text(2);
        rows.push_back(std::move(e));
    }
    return rows;
}

void SqliteStore::PutProfile(const std::string& game, const std::string& userKey,
                             const std::string& profileJson) {
    std::lock_guard lock(m_mutex);
    Statement(*this,
              "INSERT INTO profiles(game, user, json) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(game, user) DO UPDATE SET json = excluded.json")
        .Bind(1, game)
        .Bind(2, userKey)
        .Bind(3, profileJson)
        .Run();
}

std::optional<std::string> SqliteStore::GetProfile(const std::string& game, const std::string& userKey) {
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT json FROM profiles WHERE game = ?1 AND user = ?2");
    s.Bind(1, game).Bind(2, userKey);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

// Keeps the player's highest score and returns the standing after the call. A lower or equal score
// changes nothing but is still answered with the current standing.
Standing SqliteStore::SubmitBest(const BoardId& board, const std::string& userKey, int64_t score,
                                 int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    return InTransaction([&] {
        BoardRow row = BoardForWrite(board);
        // Optional rather than 0, because a stored score may itself be 0.
        std::optional<int64_t> stored;
        {
            Statement s(*this, "SELECT score FROM entries WHERE board = ?1 AND user = ?2");
            s.Bind(1, row.Id).Bind(2, userKey);
            if (s.Step()) stored = s.Int(0);
        }
        if (!stored) {
            Statement(*this, "INSERT INTO entries(board, user, score, at) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, row.Id)
                .Bind(2, userKey)
                .Bind(3, score)
                .Bind(4, atMillis)
                .Run();
            // The stored count and the local copy both move: the first for later calls, the second
            // for the standing returned below.
            Statement(*this, "UPDATE boards SET players = players + 1 WHERE id = ?1").Bind(1, row.Id).Run();
            ++row.Players;
        } else if (score > *stored) {
            // The time moves only with the score: a tie is won by who reached it first.
            Statement(*this, "UPDATE entries SET score = ?3, at = ?4 WHERE board = ?1 AND user = ?2")
                .Bind(1, row.Id)
                .Bind(2, userKey)
                .Bind(3, score)
                .Bind(4, atMillis)
                .Run();
        }
        return StandingIn(row, userKey);
    });
}

// Adds amount to the player's total, at most once per request id on a board. The id is recorded in
// the same transaction as the sum, so a failure undoes both and a retry still counts. Sending 5
// twice with one id adds 5; an empty id turns this off and each call adds.
Standing SqliteStore::AddTotal(const BoardId& board, const std::string& userKey, int64_t amount,
                               const std::string& requestId, int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    return InTransaction([&] {
        BoardRow row = BoardForWrite(board);
        if (!requestId.empty()) {
            Statement s(*this, "INSERT OR IGNORE INTO requests(board, id, at) VALUES(?1, ?2, ?3)");
            s.Bind(1, row.Id).Bind(2, requestId).Bind(3, atMillis).Run();
            // No row was inserted, so the id was seen before: answer the standing as it is and add
            // nothing.
            if (sqlite3_changes(m_db) == 0) return StandingIn(row, userKey);
        }
        // The time moves with each addition, so among equal totals the one whose last addition is
        // older ranks first.
        Statement upsert(
            *this,
            "INSERT INTO entries(board, user, score, at) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(board, user) DO UPDATE SET score = score + excluded.score, at = excluded.at");
        Statement before(*this, "SELECT 1 FROM entries WHERE board = ?1 AND user = ?2");
        before.Bind(1, row.Id).Bind(2, userKey);
        // Asked before the upsert, because afterwards the row exists either way and a new player
        // could not be told from an old one.
        const bool existed = before.Step();
        upsert.Bind(1, row.Id).Bind(2, userKey).Bind(3, amount).Bind(4, atMillis).Run();
        if (!existed) {
            Statement(*this, "UPDATE boards SET players = players + 1 WHERE id = ?1").Bind(1, row.Id).Run();
            ++row.Players;
        }
        return StandingIn(row, userKey);
    });
}

Standing SqliteStore::StandingOf(const BoardId& board, const std::string& userKey) {
    std::lock_guard lock(m_mutex);
    const auto row = FindBoard(board);
    // A missing or ended board answers an empty standing, not an error.
    return row ? StandingIn(*row, userKey) : Standing{};
}

std::vector<Entry> SqliteStore::Top(const BoardId& board, int64_t count, const std::string& game) {
    std::lock_guard lock(m_mutex);
    const auto row = FindBoard(board);
    // SQLite takes a negative LIMIT as no limit, so such a count must not get as far as the query.
    if (!row || count <= 0) return {};
    return Rows(*row, 0, count, game);
}

// A window of count rows around the player, empty when the player or the board is not there. With
// an even count the extra row lies above: rank 5 and count 4 give ranks 3 to 6.
std::vector<Entry> SqliteStore::Around(const BoardId& board, const std::string& userKey, int64_t count,
                                       const std::string& game) {
    std::lock_guard lock(m_mutex);
    const auto row = FindBoard(board);
    if (!row || count <= 0) return {};
    const Standing standing = StandingIn(*row, userKey);
    if (standing.rank == 0) return {};
    // The player in the middle (first when one row is asked), the window kept inside the board.
    int64_t first = standing.rank - count / 2;
    // Near the bottom the window slides up to stay full: with 10 players, rank 9 and count 5,
    // first drops from 7 to 6 and the rows are 6 to 10.
    first = std::min(first, row->Players - count + 1);
    // This comes after the step above, which goes below 1 when the board has fewer players than
    // count: 3 players and count 5 give -1, and the list then starts at rank 1.
    first = std::max<int64_t>(first, 1);
    if (count == 1) first = standing.rank;
    // Ranks start at 1 and offsets at 0.
    return Rows(*row, first - 1, count, game);
}

// True when this is the first record for the player and day. A repeat changes nothing, so the
// version seen first that day stays.
bool SqliteStore::RecordRetention(const std::string& game, const std::string& userKey, int32_t dayNumber,
                                  const std::string& version) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "INSERT OR IGNORE INTO retention(game, user, day, version) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, game)
        .Bind(2, userKey)
        .Bind(3, dayNumber)
        .Bind(4, version)
        .Run();
    return sqlite3_changes(m_db) > 0;
}

void SqliteStore::AppendLog(const std::string& gameName, const std::string& line, int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "INSERT INTO logs(game, line, at) VALUES(?1, ?2, ?3)")
        .Bind(1, gameName)
        .Bind(2, line)
        .Bind(3, atMillis)
        .Run();
}

// Revenue is stored as the text received, with no conversion that could round it.
void SqliteStore::RecordAdRevenue(const std::string& game, const std::string& userKey,
                                  const std::string& revenue, const std::string& networkName,
                                  const std::string& adUnitIdentifier, const std::string& placement,
                                  int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    Statement(*this,
              "INSERT INTO ad_revenue(game, user, revenue, network, unit, placement, at) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(1, game)
        .Bind(2, userKey)
        .Bind(3, revenue)
        .Bind(4, networkName)
        .Bind(5, adUnitIdentifier)
        .Bind(6, placement)
        .Bind(7, atMillis)
        .Run();
}

// Stores a batch whole or not at all. A batch id already recorded for this game and player returns
// false and adds nothing; without an id, repeats cannot be recognized and are stored again.
bool SqliteStore::AppendEvents(const std::string& game, const std::string& userKey,
                               const std::string& batchId, const std::vector<std::string>& eventsJson,
                               int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    return InTransaction([&] {
        if (!batchId.empty()) {
            Statement(*this,
                      "INSERT OR IGNORE INTO event_batches(game, user, batch, at) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, game)
                .Bind(2, userKey)
                .Bind(3, batchId)
                .Bind(4, atMillis)
                .Run();
            // The id row and the events share a transaction, so an id on record means its events
            // were stored as well.
            if (sqlite3_changes(m_db) == 0) return false;
        }
        for (const std::string& event : eventsJson)
            Statement(*this, "INSERT INTO events(game, user, event, at) VALUES(?1, ?2, ?3, ?4)")
                .Bind(1, game)
                .Bind(2, userKey)
                .Bind(3, event)
                .Bind(4, atMillis)
                .Run();
        return true;
    });
}

std::vector<std::string> SqliteStore::EventsOf(const std::string& game, const std::string& userKey,
                                               int64_t limit) {
    std::lock_guard lock(m_mutex);
    // Insertion order, which is also the order of events within their batch. A negative limit
    // returns them all.
    Statement s(*this, "SELECT event FROM events WHERE game = ?1 AND user = ?2 ORDER BY id LIMIT ?3");
    s.Bind(1, game).Bind(2, userKey).Bind(3, limit);
    std::vector<std::string> events;
    while (s.Step()) events.push_back(s.Text(0));
    return events;
}

// Rows with an insert id the table already has are skipped, so a repeated call does not double
// them. Rows with an empty id are inserted each time. All rows go in under one transaction.
void SqliteStore::InsertRows(const std::string& table, const std::vector<std::string>& rowsJson,
                             const std::vector<std::string>& insertIds) {
    // Checked before anything is written, since the loop reads both lists by the same index.
    if (insertIds.size() != rowsJson.size()) throw StoreError("InsertRows: one insert id per row is needed");
    std::lock_guard lock(m_mutex);
    InTransaction([&] {
        for (size_t i = 0; i < rowsJson.size(); ++i)
            Statement(*this, "INSERT OR IGNORE INTO warehouse_rows(tbl, insert_id, row) VALUES(?1, ?2, ?3)")
                .Bind(1, table)
                .Bind(2, insertIds[i])
                .Bind(3, rowsJson[i])
                .Run();
    });
}

int64_t SqliteStore::CountRows(const std::string& table) {
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT COUNT(*) FROM warehouse_rows WHERE tbl = ?1");
    s.Bind(1, table);
    // A bare COUNT always returns one row, 0 for an unknown table, so the result needs no test.
    s.Step();
    return s.Int(0);
}

// ---- score checks ----

std::optional<Scored> SqliteStore::EntryOf(const BoardId& board, const std::string& userKey) {
    std::lock_guard lock(m_mutex);
    const auto row = FindBoard(board);
    // An ended board and a player not on it look the same to the caller.
    if (!row) return std::nullopt;
    Statement s(*this, "SELECT score, at FROM entries WHERE board = ?1 AND user = ?2");
    s.Bind(1, row->Id).Bind(2, userKey);
    if (!s.Step()) return std::nullopt;
    return Scored{s.Int(0), s.Int(1)};
}

// Overwrites score and time even when the new score is lower, which SubmitBest never does. It
// creates the board if needed.
void SqliteStore::PutEntry(const BoardId& board, const std::string& userKey, int64_t score,
                           int64_t atMillis) {
    std::lock_guard lock(m_mutex);
    InTransaction([&] {
        const BoardRow row = BoardForWrite(board);
        Statement(*this,
                  "INSERT INTO entries(board, user, score, at) VALUES(?1, ?2, ?3, ?4) "
                  "ON CONFLICT(board, user) DO UPDATE SET score = excluded.score, at = excluded.at")
            .Bind(1, row.Id)
            .Bind(2, userKey)
            .Bind(3, score)
            .Bind(4, atMillis)
            .Run();
        // The upsert does not tell whether it inserted or replaced, so the players are counted
        // afresh instead of adding one.
        Statement(*this,
                  "UPDATE boards SET players = (SELECT COUNT(*) FROM entries WHERE board = ?1) WHERE id = ?1")
            .Bind(1, row.Id)
            .Run();
    });
}

void SqliteStore::RemoveEntry(const BoardId& board, const std::string& userKey) {
    std::lock_guard lock(m_mutex);
    InTransaction([&] {
        // FindBoard, not BoardForWrite: a removal must not create a board or restart an ended one.
        const auto row = FindBoard(board);
        if (!row) return;
        Statement(*this, "DELETE FROM entries WHERE board = ?1 AND user = ?2")
            .Bind(1, row->Id)
            .Bind(2, userKey)
            .Run();
        // The count drops only if a row was really deleted, so removing an absent player leaves it
        // correct. This must directly follow the delete, as sqlite3_changes speaks of the latest
        // write.
        if (sqlite3_changes(m_db) > 0)
            Statement(*this, "UPDATE boards SET players = players - 1 WHERE id = ?1").Bind(1, row->Id).Run();
    });
}

// Ties are included, and so is the player's own entry if it has reached the score; a caller that
// wants only the others must take it off.
int64_t SqliteStore::CountAtOrAbove(const BoardId& board, int64_t score) {
    std::lock_guard lock(m_mutex);
    const auto row = FindBoard(board);
    if (!row) return 0;
    Statement s(*this, "SELECT COUNT(*) FROM entries WHERE board = ?1 AND score >= ?2");
    s.Bind(1, row->Id).Bind(2, score);
    s.Step();
    return s.Int(0);
}

void SqliteStore::SetMark(const BoardId& board, const std::string& userKey, const std::string& mark) {
    std::lock_guard lock(m_mutex);
    // No mark is stored as no row, which MarksOf reads back as an empty string.
    if (mark.empty()) {
        Statement(*this, "DELETE FROM marks WHERE board = ?1 AND user = ?2")
            .Bind(1, board.key)
            .Bind(2, userKey)
            .Run();
        return;
    }
    // The board's expiry is copied in so that PurgeExpired can drop the mark without its board
    // row. Changing an existing mark leaves the expiry as it was.
    Statement(*this,
              "INSERT INTO marks(board, user, mark, expires) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(board, user) DO UPDATE SET mark = excluded.mark")
        .Bind(1, board.key)
        .Bind(2, userKey)
        .Bind(3, mark)
        .Bind(4, board.expiresAt)
        .Run();
}

std::vector<std::string> SqliteStore::MarksOf(const BoardId& board, const std::vector<std::string>& users) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> marks;
    marks.reserve(users.size());
    // A user without a mark still adds an empty string, so results stay lined up with the users
    // given. An empty list gives an empty result.
    for (const auto& user : users) {
        Statement s(*this, "SELECT mark FROM marks WHERE board = ?1 AND user = ?2");
        s.Bind(1, board.key).Bind(2, user);
        marks.push_back(s.Step() ? s.Text(0) : std::string());
    }
    return marks;
}

// One insert both keeps the check and queues it: queued is 1, and the column defaults leave it
// without owner or build, so any verifier may take it. An id already stored is left untouched,
// with its verdict.
void SqliteStore::AddCheck(const Check& check) {
    std::lock_guard lock(m_mutex);
    Statement(*this,
              "INSERT OR IGNORE INTO checks(id, body, status, reason, queued) VALUES(?1, ?2, ?3, ?4, 1)")
        .Bind(1, check.id)
        .Bind(2, CheckToJson(check))
        .Bind(3, check.status)
        .Bind(4, check.reason)
        .Run();
}

std::optional<Check> SqliteStore::GetCheck(const std::string& id) {
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT body, status, reason FROM checks WHERE id = ?1");
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    // A body that cannot be read is treated like a check that does not exist.
    auto check = CheckFromJson(s.Text(0));
    if (!check) return std::nullopt;
    // The columns hold the current status and reason; the body was written once, on submission,
    // and does not have them.
    check->status = s.Text(1);
    check->reason = s.Text(2);
    return check;
}

// Records the outcome only. The check stays in the queue until AckCheck, and an unknown id changes
// nothing.
void SqliteStore::SetCheckStatus(const std::string& id, const std::string& status,
                                 const std::string& reason) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "UPDATE checks SET status = ?2, reason = ?3 WHERE id = ?1")
        .Bind(1, id)
        .Bind(2, status)
        .Bind(3, reason)
        .Run();
}

// Takes a check for consumer, or answers none at once: this store does not wait. Fresh and
// abandoned checks are served together, oldest first. Finding and taking in one statement keeps
// two consumers from getting the same free check.
std::optional<CheckJob> SqliteStore::NextCheck(const std::string& consumer, const std::string& build,
                                               int64_t claimIdleMs, int /*waitMs*/) {
    std::lock_guard lock(m_mutex);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // One statement takes the oldest free check (never taken, or taken and left idle too long).
    Statement s(
        *this,
        "UPDATE checks SET owner = ?1, lease = ?2 WHERE seq = (SELECT seq FROM checks WHERE queued = 1 "
        "AND (build = '' OR build = ?3) AND (owner = '' OR lease < ?4) ORDER BY seq LIMIT 1) RETURNING id");
    // A check is abandoned when its lease is older than now minus the idle time: at 1000000 with
    // 60000 allowed, one last touched at 939999 is taken over and one at 940000 is not.
    s.Bind(1, consumer).Bind(2, now).Bind(3, build).Bind(4, now - claimIdleMs);
    if (!s.Step()) return std::nullopt;
    // Copied out first, because the column's text is not valid after the next step.
    const std::string id = s.Text(0);
    // Runs the statement to its end, so the claim is committed, or its failure thrown, before the
    // job is handed out.
    while (s.Step()) {
    }
    // This store needs no separate token, so the check id serves as both.
    return CheckJob{id, id};
}

// Takes the check off the queue but keeps its row, because Restore may need the status and the
// replaced entries of an old check much later.
void SqliteStore::AckCheck(const CheckJob& job) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "UPDATE checks SET queued = 0, owner = '' WHERE id = ?1").Bind(1, job.token).Run();
}

void SqliteStore::TouchCheck(const CheckJob& job, const std::string& consumer) {
    std::lock_guard lock(m_mutex);
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The owner must still match: a verifier that stalled and lost its check to another cannot
    // prolong the new owner's lease. An acknowledged check is left alone.
    Statement(*this, "UPDATE checks SET lease = ?3 WHERE id = ?1 AND owner = ?2 AND queued = 1")
        .Bind(1, job.token)
        .Bind(2, consumer)
        .Bind(3, now)
        .Run();
}

// The same row goes back to the queue under the given build, free at once and in its old place by
// seq. From then on NextCheck offers it only to callers naming that build.
void SqliteStore::ForwardCheck(const CheckJob& job, const std::string& build) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "UPDATE checks SET build = ?2, owner = '', lease = 0 WHERE id = ?1")
        .Bind(1, job.token)
        .Bind(2, build)
        .Run();
}

int64_t SqliteStore::OpenChecks() {
    std::lock_guard lock(m_mutex);
    // A taken check counts as well, since queued falls to 0 only when it is acknowledged.
    Statement s(*this, "SELECT COUNT(*) FROM checks WHERE queued = 1");
    s.Step();
    return s.Int(0);
}

// The insert does nothing if the digest is taken, and the read then tells who has it. If A claims
// a digest first, both A's and B's calls answer A, so a caller compares the answer with its own
// name. Claiming again as the same owner is harmless.
std::string SqliteStore::ClaimReplay(const std::string& digest, const std::string& owner) {
    std::lock_guard lock(m_mutex);
    Statement(*this, "INSERT OR IGNORE INTO replays(digest, owner) VALUES(?1, ?2)")
        .Bind(1, digest)
        .Bind(2, owner)
        .Run();
    Statement s(*this, "SELECT owner FROM replays WHERE digest = ?1");
    s.Bind(1, digest);
    return s.Step() ? s.Text(0) : owner;
}

void SqliteStore::RegisterBuild(const std::string& build) {
    std::lock_guard lock(m_mutex);
    // Registering a build again changes nothing.
    Statement(*this, "INSERT OR IGNORE INTO builds(build) VALUES(?1)").Bind(1, build).Run();
}

bool SqliteStore::KnownBuild(const std::string& build) {
    std::lock_guard lock(m_mutex);
    Statement s(*this, "SELECT 1 FROM builds WHERE build = ?1");
    s.Bind(1, build);
    return s.Step();
}

// Deletes ended boards and returns how many were finished. Each round takes the lock anew and
// removes one slice, so other calls can get in between. A board of 12000 entries takes four
// rounds: 5000, 5000, 2000, then one that finds none left and removes the board itself.
int64_t SqliteStore::PurgeExpired() {
    int64_t purged = 0;
    for (;;) {
        // A board at a time and its rows in slices, so requests wait a moment at most.
        std::lock_guard lock(m_mutex);
        int64_t id = 0;
        {
            Statement s(*this, "SELECT id FROM boards WHERE expires <> 0 AND expires <= ?1 LIMIT 1");
            s.Bind(1, m_now());
            // No ended board is left, which is the only normal way out of the loop.
            if (!s.Step()) return purged;
            id = s.Int(0);
        }
        const bool done = InTransaction([&] {
            Statement(*this,
                      "DELETE FROM entries WHERE board = ?1 AND user IN "
                      "(SELECT user FROM entries WHERE board = ?1 LIMIT 5000)")
                .Bind(1, id)
                .Run();
            // Something was deleted, so more may remain. The board row stays and a later round
            // picks it up again.
            if (sqlite3_changes(m_db) > 0) return false;
            Statement(*this, "DELETE FROM requests WHERE board = ?1").Bind(1, id).Run();
            // The board row goes last: entries are found only through its id, so removing it
            // earlier would strand the rest if the purge stopped midway.
            Statement(*this, "DELETE FROM boards WHERE id = ?1").Bind(1, id).Run();
            // Clears the ended marks of all boards, not just this one, as marks are not tied to a
            // board id.
            Statement(*this, "DELETE FROM marks WHERE expires <> 0 AND expires <= ?1").Bind(1, m_now()).Run();
            return true;
        });
        if (done) ++purged;
    }
}

void SqliteStore::PurgeLoop(int intervalSeconds) {
    // Waits before the first purge, so nothing is purged until one interval has passed. The
    // predicate ends the loop on shutdown and ignores stray wake-ups.
    std::unique_lock lock(m_purgeMutex);
    while (
        !m_purgeWake.wait_for(lock, std::chrono::seconds(intervalSeconds), [this] { return m_stopping; })) {
        // Released during the purge so the destructor can set the stop flag meanwhile; it is taken
        // again before the next wait, which needs it held.
        lock.unlock();
        try {
            PurgeExpired();
        } catch (const StoreError&) {
            // A busy or full disk now is tried again next round; the boards read as empty meanwhile.
        }
        lock.lock();
    }
}

}  // namespace vexa
