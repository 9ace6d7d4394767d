// Remote configuration: the four settings the game reads at start-up, from the server's config.
//
// Route: POST /remoteconfig with the form fields "gameCode" and "userID", both Base64 like every other
// request of the game; the route decodes them and calls Get with the plain texts. The answer is a JSON
// object of four strings: {"ABTest":"B","FruitRefill":"30","InAppReview":"False","GameEndReview":"False"}.
//
// Config section (every member optional):
//   {"ABTest": {"A": 50, "B": 25, "C": 25},      groups and their shares (weights, any sum)
//    "ABSalt": "2026-spring",                     change it to deal the groups out afresh
//    "FruitRefill": 30, "InAppReview": false, "GameEndReview": "True",
//    "games": {"vexa-dev": {...the same members, overriding the ones above for that game code...}}}
// Numbers are sent as decimal text, booleans as "True"/"False", text as it is. Without a section, or
// for a member it lacks: ABTest "A", FruitRefill "" (the game then keeps its own default, since an
// empty text does not parse as a number), InAppReview and GameEndReview "False".
//
// The group comes from a hash of the salt and the user key, never from a random draw, so a player keeps
// the group on every instance and every restart; over many players each group gets its share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "HttpReply.hpp"

namespace vexa {

class RemoteConfigService {
public:
    explicit RemoteConfigService(const nlohmann::json& section);

    // 200 with the four keys; 400 when the user key is empty.
    HttpReply Get(const std::string& gameCode, const std::string& userKey) const;

    // The A/B group of `userKey` for `gameCode`.
    std::string GroupOf(const std::string& gameCode, const std::string& userKey) const;

private:
    struct Settings {
        std::vector<std::pair<std::string, double>> shares;  // empty: everyone is "A"
        std::string salt;
        std::string fruitRefill;
        std::string inAppReview = "False";
        std::string gameEndReview = "False";
    };
    static void Read(const nlohmann::json& from, Settings& into);
    const Settings& For(const std::string& gameCode) const;

    Settings m_defaults;
    std::vector<std::pair<std::string, Settings>> m_games;
};

}  // namespace vexa
