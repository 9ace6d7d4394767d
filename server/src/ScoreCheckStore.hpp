// What the score checks keep: the exact board entries they set and restore, the mark of each entry,
// the checks themselves and their queue, the replays already used, and the builds verifiers can play.
//
// A check is one best-score submission that came with a replay. It names the boards the score raised
// and, for each, the entry it replaced, so a rejected score can put the earlier one back. The queue
// hands each check to one verifier at a time; a check taken but not acknowledged within the claim
// idle time goes to another verifier, so a verifier that dies loses nothing. Applying a verdict is
// idempotent (a check already decided is only acknowledged), so a check played twice does no harm.
//
// Marks are text per board and player: "pending:ID" (check ID is waiting), "verified:ID", or none
// (an entry nobody could prove: an older client, a total, a build no verifier plays).
// Every call is safe from several threads at once and throws StoreError when the storage fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Store.hpp"

namespace vexa {

struct Scored {
    int64_t score = 0;
    int64_t atMillis = 0;
};

struct CheckBoard {
    BoardId board;
    std::optional<Scored> before;  // the entry the score replaced; none when the player was not on it
    std::string beforeMark;
};

struct Check {
    std::string id;  // 32 hex digits
    std::string game, user;
    int64_t score = 0;
    int64_t atMillis = 0;
    std::vector<CheckBoard> boards;  // the boards the score raised
    std::string replayBase64;        // as the form carried it
    std::string status = "pending";  // pending, verified, rejected, unverified
    std::string reason;
};

// One check handed to a verifier; `token` is what acknowledging it needs.
struct CheckJob {
    std::string checkId;
    std::string token;
};

class ScoreCheckStore {
public:
    virtual ~ScoreCheckStore() = default;

    virtual std::optional<Scored> EntryOf(const BoardId& board, const std::string& userKey) = 0;
    // Sets the entry exactly (a restore may lower it); RemoveEntry takes the player off.
    virtual void PutEntry(const BoardId& board, const std::string& userKey, int64_t score,
                          int64_t atMillis) = 0;
    virtual void RemoveEntry(const BoardId& board, const std::string& userKey) = 0;
    // Players on the board with at least `score`.
    virtual int64_t CountAtOrAbove(const BoardId& board, int64_t score) = 0;
    virtual void SetMark(const BoardId& board, const std::string& userKey, const std::string& mark) = 0;
    // One mark per user ("" for none), in the order given.
    virtual std::vector<std::string> MarksOf(const BoardId& board, const std::vector<std::string>& users) = 0;

    // Keeps the check and queues it for any verifier.
    virtual void AddCheck(const Check& check) = 0;
    virtual std::optional<Check> GetCheck(const std::string& id) = 0;
    virtual void SetCheckStatus(const std::string& id, const std::string& status,
                                const std::string& reason) = 0;
    // The next check for `consumer`: first one another verifier took and left idle for `claimIdleMs`,
    // else a fresh one, from the shared queue or the queue of `build`. Waits up to `waitMs` for one.
    virtual std::optional<CheckJob> NextCheck(const std::string& consumer, const std::string& build,
                                              int64_t claimIdleMs, int waitMs) = 0;
    virtual void AckCheck(const CheckJob& job) = 0;
    // Tells the queue `consumer` is still on the check: its idle time starts again.
    virtual void TouchCheck(const CheckJob& job, const std::string& consumer) = 0;
    // Hands a check to the verifiers of `build` (and acknowledges it here).
    virtual void ForwardCheck(const CheckJob& job, const std::string& build) = 0;
    // Checks queued or taken and not yet acknowledged.
    virtual int64_t OpenChecks() = 0;

    // The first player to use a replay (by digest) owns it; answers the owner.
    virtual std::string ClaimReplay(const std::string& digest, const std::string& owner) = 0;
    virtual void RegisterBuild(const std::string& build) = 0;
    virtual bool KnownBuild(const std::string& build) = 0;
};

// The stored form of a check (JSON text) and back; none when the text is not one.
std::string CheckToJson(const Check& check);
std::optional<Check> CheckFromJson(const std::string& text);

}  // namespace vexa
