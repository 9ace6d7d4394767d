/*
 * Turns a JSON config section into per-game settings once, in the constructor, and answers
 * requests from them. Read fills the defaults first and then overlays each game's overrides on a
 * copy of them, so a request needs just one lookup through For. Get builds the reply and takes the
 * group from GroupOf, which hashes salt and user key to a point on the line of shares. The methods
 * called after construction only read the settings.
 */
#include "RemoteConfig.hpp"

#include <cmath>

namespace vexa {
namespace {

// FNV-1a then a 64-bit finaliser: FNV alone leaves user keys that differ in the last character close
// together in the low bits.
uint64_t Hash(const std::string& salt, const std::string& key) {
    // Changing a constant or the order of steps here would move existing players to other groups.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const std::string& s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    mix(salt);
    // The separator byte keeps salt "ab" with key "c" apart from salt "a" with key "bc"; 0xff does
    // not occur in UTF-8 text.
    h ^= 0xff;
    h *= 1099511628211ull;
    mix(key);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

// Null, arrays and objects become empty text, so an explicit null replaces an inherited value with
// "".
std::string AsText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return value.dump();
    return {};
}

}  // namespace

RemoteConfigService::RemoteConfigService(const nlohmann::json& section) {
    if (!section.is_object()) return;
    // Must run before the loop below, which copies m_defaults for each game.
    Read(section, m_defaults);
    if (const auto games = section.find("games"); games != section.end() && games->is_object()) {
        for (const auto& [code, overrides] : games->items()) {
            Settings s = m_defaults;
            if (overrides.is_object()) Read(overrides, s);
            m_games.emplace_back(code, std::move(s));
        }
    }
}

// Touches only the members present in `from`, which lets one routine both fill the defaults and
// apply overrides.
void RemoteConfigService::Read(const nlohmann::json& from, Settings& into) {
    if (const auto ab = from.find("ABTest"); ab != from.end()) {
        // A game's ABTest replaces the inherited shares as a whole; if no valid share remains,
        // GroupOf answers "A".
        into.shares.clear();
        if (ab->is_object()) {
            for (const auto& [group, share] : ab->items())
                if (share.is_number() && share.get<double>() > 0 && std::isfinite(share.get<double>()))
                    into.shares.emplace_back(group, share.get<double>());
        } else if (ab->is_string()) {
            into.shares.emplace_back(ab->get<std::string>(), 1.0);
        }
    }
    if (const auto salt = from.find("ABSalt"); salt != from.end()) into.salt = AsText(*salt);
    if (const auto v = from.find("FruitRefill"); v != from.end()) into.fruitRefill = AsText(*v);
    if (const auto v = from.find("InAppReview"); v != from.end()) into.inAppReview = AsText(*v);
    if (const auto v = from.find("GameEndReview"); v != from.end()) into.gameEndReview = AsText(*v);
}

// An unknown game code gets the defaults. The reference points into this object, so it must not
// outlive it.
const RemoteConfigService::Settings& RemoteConfigService::For(const std::string& gameCode) const {
    for (const auto& [code, settings] : m_games)
        if (code == gameCode) return settings;
    return m_defaults;
}

std::string RemoteConfigService::GroupOf(const std::string& gameCode, const std::string& userKey) const {
    const Settings& s = For(gameCode);
    if (s.shares.empty()) return "A";
    double total = 0;
    for (const auto& [group, share] : s.shares) total += share;
    // 53 bits of the hash as a fraction in [0, 1), then the first group whose running share passes it.
    const double at = static_cast<double>(Hash(s.salt, userKey) >> 11) / 9007199254740992.0 * total;
    // With shares A 50, B 25, C 25 and a hash fraction of 0.6, `at` is 60: 50 does not pass it, 75
    // does, giving B.
    double upTo = 0;
    for (const auto& [group, share] : s.shares) {
        upTo += share;
        if (at < upTo) return group;
    }
    // Reached when no running sum exceeds `at`, as when huge shares add up to infinity.
    return s.shares.back().first;
}

HttpReply RemoteConfigService::Get(const std::string& gameCode, const std::string& userKey) const {
    if (userKey.empty()) return {400, "application/json", R"({"error":"userID missing"})"};
    const Settings& s = For(gameCode);
    nlohmann::ordered_json reply;
    reply["ABTest"] = GroupOf(gameCode, userKey);
    reply["FruitRefill"] = s.fruitRefill;
    reply["InAppReview"] = s.inAppReview;
    reply["GameEndReview"] = s.gameEndReview;
    return {200, "application/json", reply.dump()};
}

}  // namespace vexa
