/*
 * Reads a reward over a fresh default, so an absent key leaves None or 0, and writes its type as a
 * number.
 */
#include "app/base/GameTypes.hpp"

void from_json(const nlohmann::json& j, RewardInfo& r) {
    r = RewardInfo{};
    if (auto it = j.find("RewardType"); it != j.end()) engine::detail::ReadValue(*it, r.RewardType);
    if (auto it = j.find("RewardCount"); it != j.end()) it->get_to(r.RewardCount);
}

void to_json(nlohmann::json& j, const RewardInfo& r) {
    j = nlohmann::json{{"RewardType", static_cast<int32_t>(r.RewardType)}, {"RewardCount", r.RewardCount}};
}
