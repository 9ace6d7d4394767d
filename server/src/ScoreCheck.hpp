// The board rules of proven scores: which best scores wait for a verifier, what the lists show of
// them, and what a verdict changes.
//
// Rules:
// - A best score that raises the player's entry on a board and comes with a replay becomes a check.
//   With `showPending` it enters the boards at once, marked pending; without, it stays off the boards
//   until a verifier has reproduced it.
// - A best score without a replay that would rank within `topRows` of a board it raises is rejected:
//   it enters no board and the reason is logged. Below the top it enters as before, unproven.
// - Verified: the score stands (or, hidden until now, enters with its submission time), marked
//   verified. Unverified (a build no verifier plays): not a cheat, but nothing proves it, so it is
//   treated as a score without a replay: it stands unmarked below the top and is held out of the top
//   `topRows` (check status "held", logged).
//   Rejected: it leaves every board it raised and the entry it replaced comes back, passing over
//   entries whose own checks were rejected or held meanwhile, so an earlier verified best is never lost.
//   An entry the player has raised again since is left alone.
// - Lists carry each row's state in its profile object as "ScoreCheck": "verified", "pending" or
//   "unverified". The key is the server's: a client's profile never keeps one (ParseProfile keeps
//   only the name and country).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Config.hpp"
#include "ScoreCheckStore.hpp"
#include "Store.hpp"

namespace vexa {

enum class CheckVerdict { Verified, Rejected, Unverified };

class ScoreChecks {
public:
    ScoreChecks(const ScoreCheckSettings& settings, Store& store, ScoreCheckStore& checks)
        : m_settings(settings), m_store(store), m_checks(checks) {}

    // A best-score submission on `targets`; `replayBase64` is null without a usable replay. Answers
    // false when the score was rejected at once (no replay for a top score).
    bool SubmitBest(const std::string& game, const std::string& userKey, int64_t score,
                    const std::vector<BoardId>& targets, const std::string* replayBase64, int64_t nowMillis);
    // Applies a verifier's verdict on `check` (one still pending; a decided check is left as it is).
    void Decide(const Check& check, CheckVerdict verdict, const std::string& reason);
    // Writes each row's "ScoreCheck" into its profile JSON.
    void MarkRows(const BoardId& board, std::vector<Entry>& rows);

    // "verified", "pending" or "unverified" for a stored mark.
    static std::string StateOf(const std::string& mark);
    static std::string WithState(const std::string& profileJson, const std::string& state);

private:
    void Restore(const Check& check, const CheckBoard& board);

    const ScoreCheckSettings& m_settings;
    Store& m_store;
    ScoreCheckStore& m_checks;
};

}  // namespace vexa
