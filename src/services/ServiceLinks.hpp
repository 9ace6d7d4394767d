// ServiceLinks: the game services' reach into the player records, which sit above them. The
// leaderboard keeps its own copy of the player's public profile and brings the record's name and
// country (the ones the screens show) in line with it at each start.
//
// Rules (the table follows app/base/LinkTable.hpp):
// - Every field may be empty: the reads then answer none and the writes do nothing, so the services
//   run in a test or tool without player records.
// - The game's receivers are installed by app/GameLinks.cpp and look UserDataManager up when called.
// - Links must not throw; they run inside service operations, on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/base/LinkTable.hpp"

struct ServiceLinks : LinkTable<ServiceLinks> {
    // The record's display name and country code (UserDataManager's UserName and UserCountryCode);
    // none when the record has none or there are no records.
    std::function<std::optional<std::string>()> UserName;
    std::function<void(const std::string& name)> SetUserName;
    std::function<std::optional<std::string>()> UserCountryCode;
    std::function<void(const std::string& code)> SetUserCountryCode;

    static std::optional<std::string> CallUserName() {
        const auto& link = Get().UserName;
        return link ? link() : std::nullopt;
    }
    static std::optional<std::string> CallUserCountryCode() {
        const auto& link = Get().UserCountryCode;
        return link ? link() : std::nullopt;
    }
};
