/*
 * Grants rewards through UserDataManager and starts their fly-in effects. A coin amount is split
 * into shares, and each share is either credited at once or booked as delayed gold under its
 * effect's id, which the effect's end callback later releases. The launch loop and that callback
 * share m_playing and m_arrivedWhilePlaying, so a share whose effect ends before it is booked is
 * still credited.
 */
#include "player/UserResourceManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Object.hpp"
#include "player/UserDataManager.hpp"

std::vector<int32_t> UserResourceManager::SpreadShares(int32_t count) {
    // Also keeps n at 1 or more, so the division has no zero divisor and back() has an element.
    if (count <= 0) return {};
    const int32_t n = std::min(count, 10);
    std::vector<int32_t> shares(static_cast<size_t>(n), count / n);
    // The last share takes what rounding down left over: 37 coins give n = 10, nine shares of 3
    // and a last one of 37 - 27 = 10.
    shares.back() = count - (count / n) * (n - 1);
    return shares;
}

void UserResourceManager::ReceiveReward(engine::Transform* receiveTransform, RewardType rewardItemType,
                                        int32_t value) {
    auto* users = UserDataManager::Instance();
    if (!users) return;
    const engine::Vector3 start = receiveTransform ? receiveTransform->position() : engine::Vector3{};
    switch (rewardItemType) {
        case RewardType::Rotate:
        case RewardType::Burst:
        case RewardType::Change: {
            // The cast carries the number over unchanged, so these three cases need equal values
            // in RewardType and ItemType.
            const auto item = static_cast<ItemType>(static_cast<int32_t>(rewardItemType));
            users->AddItemCount(item, value);
            CallLink(PlayerLinks::Get().ShopRefreshItem);
            GenerateEffect_Item(item, start);
            break;
        }
        case RewardType::Skin:
            // For a skin, value is the SkinType number, not an amount.
            users->AddSkinType(static_cast<SkinType>(value));
            CallLink(PlayerLinks::Get().SkinSetSkin);
            break;
        case RewardType::Gold_01:
        case RewardType::Gold_02:
        case RewardType::Gold_03:
        case RewardType::Gold_04:
            // Passing true leaves the crediting to GenerateEffect_Spread; adding the gold here as
            // well would pay it twice.
            GenerateEffect_Spread(CoinFly::kResource_SpreadFly, start, value, true);
            break;
        default:
            break;
    }
}

void UserResourceManager::GenerateEffect_Spread(int32_t effectType, engine::Vector3 startPosition,
                                                int32_t addResourceCount, bool delayedAdd) {
    auto* users = UserDataManager::Instance();
    if (!users || addResourceCount <= 0) return;
    const PlayerLinks& hooks = PlayerLinks::Get();
    std::optional<engine::Vector3> target = hooks.MoneyTarget ? hooks.MoneyTarget() : std::nullopt;
    // Coins that only burst out never use the counter: they play even where no counter is shown
    // (the game-end screen).
    if (!target && effectType == CoinFly::kResource_Spread) target = startPosition;
    // The callback tests this Ref before using it, so an effect that ends when the Ref is empty
    // does nothing here.
    engine::Ref<UserResourceManager> self(this);
    for (int32_t share : SpreadShares(addResourceCount)) {
        std::optional<int32_t> id;
        if (hooks.PlayCoinFly && target) {
            // PlayCoinFly may run the end callback before it returns, when its id is not yet
            // booked. The flag makes EndMoneyBezierFly only note the id; otherwise it would try to
            // release gold that is booked afterwards.
            m_playing = true;
            m_arrivedWhilePlaying.clear();
            CoinFly fly{effectType, startPosition, *target, {CoinFly::kBurstNear, CoinFly::kBurstFar}, share};
            id = hooks.PlayCoinFly(fly, [self](const Parameters& p) {
                if (self) self->EndMoneyBezierFly(p);
            });
            m_playing = false;
        }
        if (!delayedAdd) continue;  // the caller credits these coins itself
        const bool arrivedAlready =
            id && std::find(m_arrivedWhilePlaying.begin(), m_arrivedWhilePlaying.end(), *id) !=
                      m_arrivedWhilePlaying.end();
        if (!id || arrivedAlready)
            users->AddGold(share);  // nothing in flight to wait for
        else
            users->AddDelayedGold(*id, share);
    }
}

void UserResourceManager::GenerateEffect_Item(ItemType itemType, engine::Vector3 startPosition) {
    auto* users = UserDataManager::Instance();
    // Leaving early costs the player nothing: ReceiveReward has already added the item.
    if (!users || !PlayerLinks::Get().PlayItemFly || !PlayerLinks::Get().ProfileTarget) return;
    if (auto target = PlayerLinks::Get().ProfileTarget())
        PlayerLinks::Get().PlayItemFly(itemType, startPosition, *target);
}

void UserResourceManager::EndMoneyBezierFly(const Parameters& parameters) {
    const int32_t* id = ParamAt<int32_t>(parameters, 0);
    if (!id) {
        spdlog::warn("UserResourceManager: a coin effect ended without its id; its coins wait for the lobby");
        return;
    }
    if (m_playing) {
        // Arrived before its coins were put on the way: PlayCoinFly's caller credits them.
        m_arrivedWhilePlaying.push_back(*id);
        return;
    }
    if (auto* users = UserDataManager::Instance()) users->RemoveDelayedGold(*id);
}

static const bool kRegistered = engine::RegisterComponent<UserResourceManager>("UserResourceManager");
