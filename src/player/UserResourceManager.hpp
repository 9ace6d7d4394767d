// Turns a reward (a RewardType and an amount) into the matching change of the player's resources and
// plays its fly-in effect.
//
// Coins fly to the status bar's counter as up to ten effects that share the amount exactly (25 coins:
// nine effects of 2 and one of 7). With delayed crediting each effect's share is pending gold from
// the moment the reward is granted (stored with the resource record) and is credited when that
// effect arrives (EndMoneyBezierFly); what has not arrived is credited at the next lobby entry
// (UserDataManager::SyncDelayedGold), also after the game was closed meanwhile. When no effect can be
// played (no effect system or no status bar, see PlayerLinks) the coins are credited at once.
// Items fly to the profile corner as decoration; skins have no effect.
#pragma once

#include <cstdint>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"

namespace engine {
class Transform;
}

class UserResourceManager : public SceneSingleton<UserResourceManager> {
public:
    // `receiveTransform` is the on-screen object that received the reward (may be none: the effects
    // then start at the origin).
    void ReceiveReward(engine::Transform* receiveTransform, RewardType rewardItemType, int32_t value);
    // effectType is an EffectType value (CoinFly::kResource_SpreadFly).
    void GenerateEffect_Spread(int32_t effectType, engine::Vector3 startPosition, int32_t addResourceCount,
                               bool delayedAdd);
    void GenerateEffect_Item(ItemType itemType, engine::Vector3 startPosition);
    // End callback of each coin effect: parameters[0] is the effect's id.
    void EndMoneyBezierFly(const Parameters& parameters);

    // The shares of `count` coins over min(count, 10) effects; empty for count ≤ 0.
    static std::vector<int32_t> SpreadShares(int32_t count);

private:
    bool m_playing = false;
    std::vector<int32_t> m_arrivedWhilePlaying;
};
