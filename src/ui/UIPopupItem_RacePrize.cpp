/*
 * Puts one reward on screen, looking its icon up by reward type and writing its count in decimal,
 * each only when its component is set.
 */
#include "ui/UIPopupItem_RacePrize.hpp"

#include "app/base/FindManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

void UIPopupItem_RacePrize::SetReward(const RewardInfo& rewardInfo) {
    auto* sprites = FindManager<SpriteManager>();
    // Without a sprite manager the image receives a null sprite rather than keeping an earlier
    // reward's icon.
    if (m_rewardImage)
        m_rewardImage->SetSprite(sprites ? sprites->GetSprite(rewardInfo.RewardType) : nullptr);
    if (m_rewardCountText) m_rewardCountText->SetText(std::to_string(rewardInfo.RewardCount));
}

static const bool kRegistered =
    engine::RegisterComponent<UIPopupItem_RacePrize>("UIPopupItem_RacePrize", [](auto& t) {
        t.Field("m_rewardImage", &UIPopupItem_RacePrize::m_rewardImage)
            .Field("m_rewardCountText", &UIPopupItem_RacePrize::m_rewardCountText);
    });
