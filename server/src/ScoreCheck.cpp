/*
 * Takes a best score from submission to verdict. SubmitBest finds the boards the score raises and
 * then rejects it, enters it unproven, or stores a check that remembers the entry and mark it
 * replaces. Decide later applies a verdict to those same boards, and Restore puts the remembered
 * entries back when the score may not stand. An entry's mark holds the id of its check, which lets
 * Restore walk from one check back to the one before it.
 */
#include "ScoreCheck.hpp"

#include <openssl/rand.h>
#include <spdlog/spdlog.h>

namespace vexa {

namespace {

// Two hex digits per byte, high half first: the byte 0xA7 adds "a7", so 16 bytes give 32 digits.
std::string RandomId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreError("no random bytes for a check id");
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

// The text after the first colon: "pending:ab12" gives "ab12". An entry without a mark gives "",
// which callers read as having no check.
std::string CheckIdOf(const std::string& mark) {
    const auto colon = mark.find(':');
    return colon == std::string::npos ? std::string() : mark.substr(colon + 1);
}

// A board entry carries no check id, so equal score and equal time together are taken as the entry
// this check made.
bool IsEntryOf(const std::optional<Scored>& entry, const Check& check) {
    return entry && entry->score == check.score && entry->atMillis == check.atMillis;
}

}  // namespace

std::string ScoreChecks::StateOf(const std::string& mark) {
    if (mark.starts_with("verified:")) return "verified";
    if (mark.starts_with("pending:")) return "pending";
    return "unverified";
}

// Puts the member in front of the closing brace: {"a":1} becomes {"a":1,"ScoreCheck":"pending"}.
// The state goes in unescaped, so it must be a plain word such as those from StateOf. A player
// without a profile (empty text) gets an object holding just this member.
std::string ScoreChecks::WithState(const std::string& profileJson, const std::string& state) {
    const std::string member = "\"ScoreCheck\":\"" + state + "\"";
    // Stored profiles are objects written by ParseProfile: "{...}", never holding this key.
    if (profileJson.size() < 2 || profileJson.back() != '}') return "{" + member + "}";
    // Inserting into an empty object would leave a leading comma, "{,...}", which is not JSON.
    if (profileJson == "{}") return "{" + member + "}";
    std::string out = profileJson;
    out.insert(out.size() - 1, "," + member);
    return out;
}

bool ScoreChecks::SubmitBest(const std::string& game, const std::string& userKey, int64_t score,
                             const std::vector<BoardId>& targets, const std::string* replayBase64,
                             int64_t nowMillis) {
    std::vector<CheckBoard> raised;
    for (const auto& target : targets) {
        const auto entry = m_checks.EntryOf(target, userKey);
        // An equal score raises nothing, so the earlier entry keeps its time and its mark.
        if (entry && score <= entry->score) continue;
        // The entry and its mark are read before anything is written: they are what Restore puts
        // back.
        raised.push_back({target, entry, m_checks.MarksOf(target, {userKey}).front()});
    }
    if (raised.empty()) return true;
    if (!replayBase64) {
        // The boards are all examined before the first write, so a rejection leaves none of them
        // changed.
        for (const auto& b : raised) {
            // Ties count as ahead of the new score. With TopRows 100 and 99 players at or above
            // it, it could be 100th and is rejected; with 100 it passes. The player's own old
            // entry is lower, so it is not counted. TopRows 0 turns the rule off.
            if (m_settings.TopRows > 0 && m_checks.CountAtOrAbove(b.board, score) < m_settings.TopRows) {
                spdlog::warn(
                    "score check: {} {} score {} rejected: no replay for a score in the top {} of {}", game,
                    userKey, score, m_settings.TopRows, b.board.key);
                return false;
            }
        }
        for (const auto& b : raised) {
            m_store.SubmitBest(b.board, userKey, score, nowMillis);
            // The old mark spoke for the entry just replaced and must not vouch for the new score.
            m_checks.SetMark(b.board, userKey, "");
        }
        return true;
    }
    Check check;
    check.id = RandomId();
    check.game = game;
    check.user = userKey;
    check.score = score;
    check.atMillis = nowMillis;
    check.boards = raised;
    check.replayBase64 = *replayBase64;
    // Entered before it is queued, so a verifier never decides a check whose entry is yet to come.
    if (m_settings.ShowPending)
        for (const auto& b : raised) {
            m_store.SubmitBest(b.board, userKey, score, nowMillis);
            m_checks.SetMark(b.board, userKey, "pending:" + check.id);
        }
    m_checks.AddCheck(check);
    spdlog::info("score check {}: {} {} score {} waits for a verifier", check.id, game, userKey, score);
    return true;
}

// Example: 100 was verified by check A, 200 by B was rejected after 300 by C replaced it, and now
// C is rejected. The walk starts at 200 with B's mark, sees B rejected, moves to 100 with A's
// mark, and stops there because A stands.
void ScoreChecks::Restore(const Check& check, const CheckBoard& board) {
    // Back to the entry this score replaced; one whose own check was rejected since gives way to
    // the entry it replaced in turn.
    std::optional<Scored> before = board.before;
    std::string mark = board.beforeMark;
    // The bound caps the store lookups for one restore, however long the chain of replaced entries
    // is.
    for (int depth = 0; depth < 32; ++depth) {
        const std::string id = CheckIdOf(mark);
        if (id.empty()) break;
        const auto earlier = m_checks.GetCheck(id);
        // A pending check ends the walk too: its entry comes back and still waits for its own
        // verdict.
        if (!earlier || (earlier->status != "rejected" && earlier->status != "held")) break;
        bool found = false;
        for (const auto& b : earlier->boards)
            if (b.board.key == board.board.key) {
                before = b.before;
                mark = b.beforeMark;
                found = true;
            }
        if (!found) break;
    }
    // The entry coming back carries its check's outcome, which may have come since it was replaced.
    if (const std::string id = CheckIdOf(mark); !id.empty())
        if (const auto earlier = m_checks.GetCheck(id)) {
            if (earlier->status == "verified") mark = "verified:" + id;
            if (earlier->status == "unverified") mark.clear();
        }
    if (before) {
        // PutEntry rather than the store's SubmitBest, which never lowers a score.
        m_checks.PutEntry(board.board, check.user, before->score, before->atMillis);
        m_checks.SetMark(board.board, check.user, mark);
    } else {
        m_checks.RemoveEntry(board.board, check.user);
        m_checks.SetMark(board.board, check.user, "");
    }
}

void ScoreChecks::Decide(const Check& check, CheckVerdict verdict, const std::string& reason) {
    const auto stored = m_checks.GetCheck(check.id);
    // A verdict can arrive twice when a check was handed out again, and the first one stands.
    if (stored && stored->status != "pending") return;
    // Nothing proves a score of a build no verifier plays: it stands below the top only.
    bool held = false;
    if (verdict == CheckVerdict::Unverified && m_settings.TopRows > 0)
        for (const auto& b : check.boards) {
            // A score already shown is counted by CountAtOrAbove itself, so it is taken off. With
            // TopRows 10, a count of 10 that includes it means 9 others, and it is held. Being
            // within the top of one board holds it on all of them.
            const bool onBoard = IsEntryOf(m_checks.EntryOf(b.board, check.user), check);
            if (m_checks.CountAtOrAbove(b.board, check.score) - (onBoard ? 1 : 0) < m_settings.TopRows)
                held = true;
        }
    const char* status = verdict == CheckVerdict::Verified   ? "verified"
                         : verdict == CheckVerdict::Rejected ? "rejected"
                         : held                              ? "held"
                                                             : "unverified";
    // The status first: a restore that walks past this entry must already see it rejected.
    m_checks.SetCheckStatus(check.id, status, reason);
    for (const auto& b : check.boards) {
        const auto entry = m_checks.EntryOf(b.board, check.user);
        if (verdict == CheckVerdict::Rejected || held) {
            // If the player has raised the entry since, or the score was never shown, there is
            // nothing to take back.
            if (IsEntryOf(entry, check)) Restore(check, b);
            continue;
        }
        const std::string mark = verdict == CheckVerdict::Verified ? "verified:" + check.id : "";
        if (IsEntryOf(entry, check)) {
            m_checks.SetMark(b.board, check.user, mark);
        } else if (!m_settings.ShowPending && (!entry || entry->score < check.score)) {
            m_checks.PutEntry(b.board, check.user, check.score, check.atMillis);
            m_checks.SetMark(b.board, check.user, mark);
        }
    }
    if (verdict == CheckVerdict::Rejected)
        spdlog::warn("score check {}: {} {} score {} rejected: {}", check.id, check.game, check.user,
                     check.score, reason);
    else if (held)
        spdlog::warn("score check {}: {} {} score {} unverified, kept out of the top {}: {}", check.id,
                     check.game, check.user, check.score, m_settings.TopRows, reason);
    else
        spdlog::info("score check {}: {} {} score {} {}{}{}", check.id, check.game, check.user, check.score,
                     status, reason.empty() ? "" : ": ", reason);
}

void ScoreChecks::MarkRows(const BoardId& board, std::vector<Entry>& rows) {
    std::vector<std::string> users;
    users.reserve(rows.size());
    for (const auto& r : rows) users.push_back(r.userKey);
    // Marks come back in the order of the users asked for, so marks[i] belongs to rows[i].
    const auto marks = m_checks.MarksOf(board, users);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].profileJson = WithState(rows[i].profileJson, StateOf(marks[i]));
}

}  // namespace vexa
