/*
 * Draws a reward on this component's own image and text or, through the static Show, on a
 * caller's; SetReward only forwards to Show, so both look the same. UpdateReward supplies a reward
 * and draws nothing.
 */
#include "ui/UIPopupItem_Reward.hpp"

#include <string>

#include "app/base/VariableManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

void UIPopupItem_Reward::SetReward(const RewardInfo& rewardInfo) {
    Show(m_rewardImage.Get(), m_rewardCountText.Get(), rewardInfo);
}

void UIPopupItem_Reward::Show(engine::ui::Image* image, engine::ui::Text* count,
                              const RewardInfo& rewardInfo) {
    // Without a sprite manager the image keeps its current sprite, while the count is still
    // written.
    if (image)
        if (auto* sprites = SpriteManager::Instance())
            image->SetSprite(sprites->GetSprite(rewardInfo.RewardType));
    if (count) count->SetText(std::to_string(rewardInfo.RewardCount));
}

RewardInfo UIPopupItem_Reward::UpdateReward() {
    if (const auto* vars = VariableManager::Instance())
        return {vars->UpdateRewardType, vars->UpdateRewardCount};
    return {RewardType::Gold_01, 100};
}

static const bool kRegistered =
    engine::RegisterComponent<UIPopupItem_Reward>("UIPopupItem_Reward", [](auto& t) {
        t.Field("m_rewardImage", &UIPopupItem_Reward::m_rewardImage);
        t.Field("m_rewardCountText", &UIPopupItem_Reward::m_rewardCountText);
    });
