// The embedded store: one SQLite file in WAL mode, for one server process.
//
// Every call runs under one connection lock and every change is its own transaction, committed before
// the call returns: a score the server has acknowledged survives a killed process (synchronous=NORMAL;
// a power cut may lose the last transactions, never half of one). SQL is only ever run with bound
// parameters. Board rows are ordered by an index on (board, score DESC, reached-at, user), so the top
// of a board costs a few index steps and a player's rank one COUNT over that index. A background
// thread deletes boards whose period has ended; until it runs they already read as empty.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "ScoreCheckStore.hpp"
#include "Store.hpp"

namespace vexa {

class SqliteStore final : public Store, public ScoreCheckStore {
public:
    // `nowSeconds` is the clock the expiry of boards is read against (Unix seconds).
    explicit SqliteStore(const std::string& path, std::function<int64_t()> nowSeconds = {},
                         int purgeIntervalSeconds = 60);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void PutProfile(const std::string& game, const std::string& userKey,
                    const std::string& profileJson) override;
    std::optional<std::string> GetProfile(const std::string& game, const std::string& userKey) override;
    Standing SubmitBest(const BoardId& board, const std::string& userKey, int64_t score,
                        int64_t atMillis) override;
    Standing AddTotal(const BoardId& board, const std::string& userKey, int64_t amount,
                      const std::string& requestId, int64_t atMillis) override;
    Standing StandingOf(const BoardId& board, const std::string& userKey) override;
    std::vector<Entry> Top(const BoardId& board, int64_t count, const std::string& game) override;
    std::vector<Entry> Around(const BoardId& board, const std::string& userKey, int64_t count,
                              const std::string& game) override;
    bool RecordRetention(const std::string& game, const std::string& userKey, int32_t dayNumber,
                         const std::string& version) override;
    void AppendLog(const std::string& gameName, const std::string& line, int64_t atMillis) override;
    void RecordAdRevenue(const std::string& game, const std::string& userKey, const std::string& revenue,
                         const std::string& networkName, const std::string& adUnitIdentifier,
                         const std::string& placement, int64_t atMillis) override;
    bool AppendEvents(const std::string& game, const std::string& userKey, const std::string& batchId,
                      const std::vector<std::string>& eventsJson, int64_t atMillis) override;
    std::vector<std::string> EventsOf(const std::string& game, const std::string& userKey,
                                      int64_t limit) override;
    void InsertRows(const std::string& table, const std::vector<std::string>& rowsJson,
                    const std::vector<std::string>& insertIds) override;
    int64_t CountRows(const std::string& table) override;
    ScoreCheckStore* Checks() override { return this; }

    std::optional<Scored> EntryOf(const BoardId& board, const std::string& userKey) override;
    void PutEntry(const BoardId& board, const std::string& userKey, int64_t score, int64_t atMillis) override;
    void RemoveEntry(const BoardId& board, const std::string& userKey) override;
    int64_t CountAtOrAbove(const BoardId& board, int64_t score) override;
    void SetMark(const BoardId& board, const std::string& userKey, const std::string& mark) override;
    std::vector<std::string> MarksOf(const BoardId& board, const std::vector<std::string>& users) override;
    void AddCheck(const Check& check) override;
    std::optional<Check> GetCheck(const std::string& id) override;
    void SetCheckStatus(const std::string& id, const std::string& status, const std::string& reason) override;
    // The queue is the checks table: several verifier processes on this file poll it (no waiting).
    std::optional<CheckJob> NextCheck(const std::string& consumer, const std::string& build,
                                      int64_t claimIdleMs, int waitMs) override;
    void AckCheck(const CheckJob& job) override;
    void TouchCheck(const CheckJob& job, const std::string& consumer) override;
    void ForwardCheck(const CheckJob& job, const std::string& build) override;
    int64_t OpenChecks() override;
    std::string ClaimReplay(const std::string& digest, const std::string& owner) override;
    void RegisterBuild(const std::string& build) override;
    bool KnownBuild(const std::string& build) override;

    // Deletes the boards whose period has ended; answers how many. The purge thread calls it.
    int64_t PurgeExpired();

private:
    class Statement;
    struct BoardRow {
        int64_t Id = 0;
        int64_t Players = 0;
    };

    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql);
    std::optional<BoardRow> FindBoard(const BoardId& board);  // none when missing or expired
    BoardRow BoardForWrite(const BoardId& board);
    Standing StandingIn(const BoardRow& board, const std::string& userKey);
    std::vector<Entry> Rows(const BoardRow& board, int64_t offset, int64_t count, const std::string& game);
    template <typename F>
    auto InTransaction(F&& body) -> decltype(body());
    void PurgeLoop(int intervalSeconds);

    sqlite3* m_db = nullptr;
    std::function<int64_t()> m_now;
    std::mutex m_mutex;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;

    std::mutex m_purgeMutex;
    std::condition_variable m_purgeWake;
    bool m_stopping = false;
    std::thread m_purgeThread;
};

}  // namespace vexa
