// Remote configuration: groups dealt by share and kept per player, the four values as text.
#include <gtest/gtest.h>

#include <map>

#include "RemoteConfig.hpp"

namespace vexa {
namespace {

using nlohmann::json;

// Deals 10000 generated user keys and compares each group's part with its configured share. Shares
// are relative weights, not percentages: A 1 and D 3 add up to 4, so A expects 0.25 and D 0.75. A
// plain text such as "B" in place of the weights puts every player in that group.
TEST(RemoteConfig, GroupsFollowTheirSharesOverManyPlayers) {
    const struct {
        json shares;
        std::map<std::string, double> expected;  // fraction of players
    } cases[] = {
        {{{"A", 50}, {"B", 25}, {"C", 25}}, {{"A", 0.50}, {"B", 0.25}, {"C", 0.25}}},
        {{{"A", 1}, {"D", 3}}, {{"A", 0.25}, {"D", 0.75}}},
        {{{"A", 90}, {"B", 10}, {"C", 0}}, {{"A", 0.90}, {"B", 0.10}}},
        {"B", {{"B", 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shares.dump());
        const RemoteConfigService service(json{{"ABTest", c.shares}});
        std::map<std::string, int> counts;
        constexpr int kPlayers = 10000;
        // User keys as the game makes them: similar texts that differ in a few characters.
        for (int i = 0; i < kPlayers; ++i) ++counts[service.GroupOf("vexa-dev", "user-" + std::to_string(i))];
        for (const auto& [group, fraction] : c.expected) {
            SCOPED_TRACE(group);
            // Reading counts[group] enters a zero for a group nobody was dealt, so a missing group
            // shows up as a failed comparison. The margin of 0.02 is 200 of the 10000 players.
            EXPECT_NEAR(counts[group] / double(kPlayers), fraction, 0.02);
        }
        int total = 0;
        // A group with share 0 is left out of `expected` (C in the third case), so a single player
        // dealt to it makes the total fall short of 10000.
        for (const auto& [group, count] : counts) total += c.expected.count(group) ? count : 0;
        EXPECT_EQ(total, kPlayers);  // no player outside the configured groups
    }
}

TEST(RemoteConfig, APlayerKeepsTheGroupAcrossInstancesAndASaltDealsAfresh) {
    const json section{{"ABTest", {{"A", 50}, {"B", 50}}}};
    const RemoteConfigService one(section), two(section);
    json salted = section;
    salted["ABSalt"] = "spring";
    const RemoteConfigService reDealt(salted);
    int moved = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::string key = "k" + std::to_string(i * 7919);
        const std::string group = one.GroupOf("vexa-dev", key);
        EXPECT_EQ(group, one.GroupOf("vexa-dev", key));
        EXPECT_EQ(group, two.GroupOf("vexa-dev", key));
        // The group inside the reply must be the one GroupOf names, or the game would act on a
        // different group than the server reports.
        EXPECT_EQ(json::parse(one.Get("vexa-dev", key).body)["ABTest"], group);
        // Adds 1 for each player whose group changed. With two equal groups a fresh deal puts
        // about half back where they were, so some 500 of 1000 should move.
        moved += reDealt.GroupOf("vexa-dev", key) != group;
    }
    EXPECT_GT(moved, 350);  // about half move under a new salt
    EXPECT_LT(moved, 650);
}

TEST(RemoteConfig, AnswersTheFourKeysAsTextWithDefaultsAndPerGameOverrides) {
    // Mixes a number, a boolean and texts on purpose: 25 must come out as "25" and true as "True".
    // The override for "vexa-live" names only two of the keys, so its other two answers must come
    // from the common values.
    const json section{{"ABTest", {{"C", 1}}},
                       {"FruitRefill", 25},
                       {"InAppReview", true},
                       {"GameEndReview", "False"},
                       {"games", {{"vexa-live", {{"FruitRefill", "40"}, {"ABTest", {{"D", 1}}}}}}}};
    const struct {
        json section;
        const char* game;
        const char* body;
    } cases[] = {
        {json(), "vexa-dev",
         R"({"ABTest":"A","FruitRefill":"","InAppReview":"False","GameEndReview":"False"})"},
        {json::object(), "vexa-dev",
         R"({"ABTest":"A","FruitRefill":"","InAppReview":"False","GameEndReview":"False"})"},
        {section, "vexa-dev",
         R"({"ABTest":"C","FruitRefill":"25","InAppReview":"True","GameEndReview":"False"})"},
        {section, "vexa-live",
         R"({"ABTest":"D","FruitRefill":"40","InAppReview":"True","GameEndReview":"False"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.dump() + " " + c.game);
        const HttpReply reply = RemoteConfigService(c.section).Get(c.game, "some-user");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.contentType, "application/json");
        // Compares the whole text, so the order of the keys counts too.
        EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_EQ(RemoteConfigService(section).Get("vexa-dev", "").status, 400);
}

}  // namespace
}  // namespace vexa
