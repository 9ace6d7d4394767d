/*
 * Turns a check into JSON text for storage and back. The status and reason are not part of the
 * text: they change after the check is written, so a reader has to fill them in from where they
 * are kept, or the check reads as pending.
 */
#include "ScoreCheckStore.hpp"

#include <nlohmann/json.hpp>

namespace vexa {

std::string CheckToJson(const Check& check) {
    nlohmann::json boards = nlohmann::json::array();
    for (const auto& b : check.boards) {
        nlohmann::json one = {{"key", b.board.key}, {"expiresAt", b.board.expiresAt}, {"mark", b.beforeMark}};
        // Stored as a pair, [score, atMillis]. The key is left out when the player was not on the
        // board, and its absence is read back as no entry.
        if (b.before) one["before"] = {b.before->score, b.before->atMillis};
        boards.push_back(std::move(one));
    }
    const nlohmann::json j = {{"id", check.id},
                              {"game", check.game},
                              {"user", check.user},
                              {"score", check.score},
                              {"at", check.atMillis},
                              {"boards", std::move(boards)},
                              {"replay", check.replayBase64}};
    return j.dump();
}

std::optional<Check> CheckFromJson(const std::string& text) {
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // A missing key or a value of the wrong type throws here, and the whole check then reads as
    // none, never as a half-filled one.
    try {
        Check c;
        c.id = j.at("id").get<std::string>();
        c.game = j.at("game").get<std::string>();
        c.user = j.at("user").get<std::string>();
        c.score = j.at("score").get<int64_t>();
        c.atMillis = j.at("at").get<int64_t>();
        c.replayBase64 = j.at("replay").get<std::string>();
        for (const auto& one : j.at("boards")) {
            CheckBoard b;
            b.board.key = one.at("key").get<std::string>();
            b.board.expiresAt = one.at("expiresAt").get<int64_t>();
            b.beforeMark = one.at("mark").get<std::string>();
            if (one.contains("before"))
                b.before = Scored{one["before"][0].get<int64_t>(), one["before"][1].get<int64_t>()};
            c.boards.push_back(std::move(b));
        }
        return c;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace vexa
