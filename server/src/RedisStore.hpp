// The store for scale: every server instance talks to one Redis, so the instances keep nothing of
// their own and any number of them can stand behind a load balancer.
//
// Layout (all keys start with "vx:"):
// - board `K`: a sorted set "vx:b:K:z" and a hash "vx:b:K:m" (user key -> sorted-set member). Both get
//   EXPIREAT from BoardId::expiresAt, so a period's board disappears by itself. Request ids of totals
//   are keys "vx:b:K:q:ID" with the same expiry (30 days on a board that never ends).
// - ties: the sorted-set score is the player's score itself (exact up to 2^53) and the member is
//   13 decimal digits of (9999999999999 - atMillis), then the user key with every byte complemented
//   (255 - b), then a 0xff byte. Redis orders equal scores by member bytes and ZREVRANGE/ZREVRANK
//   reverse that order, so among equal scores the earlier time comes first, to the millisecond, for
//   times from 1970 to the year 2286 (earlier clamps to 1970), and at the same millisecond the smaller
//   user key comes first, as in the SQLite store. (User keys must not hold a NUL byte.)
// - profiles: one hash per game "vx:p:GAME" (user key -> JSON).
// - retention: "vx:ret:GAME:DAY:USER" (SET NX, 40 days) plus a per-day count by version
//   "vx:retc:GAME:DAY"; logs and ad revenue in capped streams "vx:log:GAME", "vx:ad:GAME"; warehouse
//   rows in a capped stream "vx:wh:TABLE" with an exact count "vx:wh:TABLE:n" and insert ids
//   "vx:wh:TABLE:id:ID" kept 7 days.
// - score checks: marks "vx:b:K:c" (user -> mark, the board's expiry); checks "vx:ck:ID" (hash of body,
//   status, reason; 35 days); the queue, a stream "vx:ckq" and one per build "vx:ckq:BUILDHASH", read
//   by the consumer group "verifiers"; used replays "vx:rp:DIGEST" (owner, 35 days); builds the
//   verifiers play, the set "vx:builds".
// Every change of a board runs as one Lua script, so a crash cannot apply half of it (a total and its
// request id go together). With Redis's append-only file on, a write acknowledged here is in the file.
//
// Connections come from a small pool; a broken connection is dropped and a fresh one made on the next
// call. A call that cannot reach Redis throws StoreError; calls that can be repeated safely (reads,
// best scores, totals with a request id) are tried once more on a fresh connection first, which covers
// a Redis that restarted since the connection was made.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "ScoreCheckStore.hpp"
#include "Store.hpp"

namespace vexa {

class RedisStore final : public Store, public ScoreCheckStore {
public:
    // Connects one connection at once (throws StoreError when Redis does not answer); the pool grows
    // to `poolSize` connections as calls overlap.
    RedisStore(std::string host, int port, int poolSize = 16,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
    ~RedisStore() override;
    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    void PutProfile(const std::string& game, const std::string& userKey,
                    const std::string& profileJson) override;
    std::optional<std::string> GetProfile(const std::string& game, const std::string& userKey) override;

    Standing SubmitBest(const BoardId& board, const std::string& userKey, int64_t score,
                        int64_t atMillis) override;
    Standing AddTotal(const BoardId& board, const std::string& userKey, int64_t amount,
                      const std::string& requestId, int64_t atMillis) override;
    Standing StandingOf(const BoardId& board, const std::string& userKey) override;
    std::vector<Entry> Top(const BoardId& board, int64_t count, const std::string& game) override;
    // The window holds the player's row and count-1 more: count/2 above (none when count is 1), the
    // rest below, moved down or up at the board's ends so it stays `count` rows long while the board
    // has them.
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
    // XAUTOCLAIM of idle checks first, then XREADGROUP (blocking at most `waitMs`, up to 1 s).
    std::optional<CheckJob> NextCheck(const std::string& consumer, const std::string& build,
                                      int64_t claimIdleMs, int waitMs) override;
    void AckCheck(const CheckJob& job) override;
    void TouchCheck(const CheckJob& job, const std::string& consumer) override;
    void ForwardCheck(const CheckJob& job, const std::string& build) override;
    int64_t OpenChecks() override;
    std::string ClaimReplay(const std::string& digest, const std::string& owner) override;
    void RegisterBuild(const std::string& build) override;
    bool KnownBuild(const std::string& build) override;

    // The sorted set that holds a board and the hash of its members, for tools that read or fill Redis
    // directly (the benchmark).
    static std::string BoardSetKey(const std::string& boardKey);
    static std::string BoardMembersKey(const std::string& boardKey);
    static std::string ProfilesKey(const std::string& game);
    // The sorted-set member of a player who reached the score at `atMillis`.
    static std::string BoardMember(const std::string& userKey, int64_t atMillis);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// "host:port" (a bare host means port 6379); throws StoreError when the address is malformed or Redis
// does not answer.
std::unique_ptr<Store> MakeRedisStore(const std::string& hostPort);

}  // namespace vexa
