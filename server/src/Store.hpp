// The server's storage: boards, profiles and the reports the games send.
//
// Two implementations answer every call the same way: SQLite (WAL, the embedded default; one file,
// one process) and Redis (the store for scale: several stateless server instances share one Redis).
// The HTTP layer above decides which board a request means and what time it is; the store only keeps
// and ranks.
//
// Board rules the store keeps:
// - A best-score board keeps each player's best: SubmitBest never lowers a stored score.
// - A total board adds every accepted amount; an amount sent with a request id is applied once per
//   board, a repeat answers the standing as it is without adding again.
// - Ranks start at 1. Equal scores rank the player who reached that score first higher (`atMillis` of
//   the submission that set it). A player not on a board has rank 0.
// - A board of a period ends by itself: `expiresAt` (Unix seconds, 0 for never) lets the store drop it
//   (Redis key expiry; SQLite deletes expired boards from time to time). An expired board reads as
//   empty either way.
// Every call is safe from several threads at once. A call that cannot reach its storage throws
// StoreError; the HTTP layer answers such a request with a failure and stores nothing more for it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexa {

class ScoreCheckStore;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One board: a game's board of one period and one region. `key` is unique per game, board kind,
// region and period start (for example "vexa-dev:daily:All:20261225", "vexa-dev:total:Score").
struct BoardId {
    std::string key;
    int64_t expiresAt = 0;  // Unix seconds after which the board is gone; 0 never
};

struct Standing {
    int64_t rank = 0;  // 0: not on the board
    int64_t score = 0;
    int64_t playerCount = 0;  // players on the board
};

struct Entry {
    std::string userKey;
    int64_t rank = 0;
    int64_t score = 0;
    std::string profileJson;  // the player's stored profile, "" when none
};

class Store {
public:
    virtual ~Store() = default;

    // ---- profiles (per game and user key; the JSON the client sent, already checked) ----
    virtual void PutProfile(const std::string& game, const std::string& userKey,
                            const std::string& profileJson) = 0;
    virtual std::optional<std::string> GetProfile(const std::string& game, const std::string& userKey) = 0;

    // ---- boards ----
    // Keeps max(stored, score); answers the player's standing afterwards.
    virtual Standing SubmitBest(const BoardId& board, const std::string& userKey, int64_t score,
                                int64_t atMillis) = 0;
    // Adds `amount` (once per non-empty `requestId` on this board); answers the standing afterwards.
    virtual Standing AddTotal(const BoardId& board, const std::string& userKey, int64_t amount,
                              const std::string& requestId, int64_t atMillis) = 0;
    virtual Standing StandingOf(const BoardId& board, const std::string& userKey) = 0;
    // The first `count` rows, best first, each with the player's profile.
    virtual std::vector<Entry> Top(const BoardId& board, int64_t count, const std::string& game) = 0;
    // `count` rows around the player (the player's own row first when count is 1); empty when the
    // player is not on the board.
    virtual std::vector<Entry> Around(const BoardId& board, const std::string& userKey, int64_t count,
                                      const std::string& game) = 0;

    // ---- reports ----
    // The day's retention ping; false when this user was already counted for that day.
    virtual bool RecordRetention(const std::string& game, const std::string& userKey, int32_t dayNumber,
                                 const std::string& version) = 0;
    virtual void AppendLog(const std::string& gameName, const std::string& line, int64_t atMillis) = 0;
    virtual void RecordAdRevenue(const std::string& game, const std::string& userKey,
                                 const std::string& revenue, const std::string& networkName,
                                 const std::string& adUnitIdentifier, const std::string& placement,
                                 int64_t atMillis) = 0;
    // Analytics events: one batch of a player's events, each the text of one JSON object, kept in the
    // order given after the player's earlier batches. A batch sent again under the same non-empty
    // `batchId` is kept once: false for such a repeat.
    virtual bool AppendEvents(const std::string& game, const std::string& userKey, const std::string& batchId,
                              const std::vector<std::string>& eventsJson, int64_t atMillis) = 0;
    // The player's events in the order kept, the first `limit` of them.
    virtual std::vector<std::string> EventsOf(const std::string& game, const std::string& userKey,
                                              int64_t limit) = 0;
    // Warehouse rows: `rowsJson` holds one JSON object per row with the table's columns; `insertIds`
    // (same length, entries may be "") make a repeated insert of the same row a no-op.
    virtual void InsertRows(const std::string& table, const std::vector<std::string>& rowsJson,
                            const std::vector<std::string>& insertIds) = 0;
    virtual int64_t CountRows(const std::string& table) = 0;

    // The score checks' storage (ScoreCheckStore.hpp); none for a store without it.
    virtual ScoreCheckStore* Checks() { return nullptr; }
};

}  // namespace vexa
