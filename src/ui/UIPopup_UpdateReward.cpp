/*
 * Shows the update reward on entry and grants it on exit. The claim button only closes the popup,
 * so the grant sits in OnExit alone, with m_shown allowing one grant for each entry.
 */
#include "ui/UIPopup_UpdateReward.hpp"

#include "app/base/FindManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"
#include "player/UserResourceManager.hpp"
#include "ui/UIPopupItem_Reward.hpp"

void UIPopup_UpdateReward::Awake() {
    engine::Ref<UIPopup_UpdateReward> self(this);
    if (m_claimButton)
        m_claimButton->onClick.AddListener([self] {
            if (self) self->Close();
        });
}

void UIPopup_UpdateReward::OnEnter(const Parameters&) {
    m_shown = true;
    UIPopupItem_Reward::Show(m_rewardImage.Get(), m_rewardCountText.Get(),
                             UIPopupItem_Reward::UpdateReward());
}

void UIPopup_UpdateReward::OnExit() {
    // Closing is the claim, however it closes; only once, and only for a popup that was shown.
    if (!m_shown) return;
    // Lowered before the grant, so an exit repeated while the reward is being received returns at
    // the guard.
    m_shown = false;
    auto* resources = FindManager<UserResourceManager>();
    if (!resources) return;
    // Without a claim button the reward starts from the popup's own transform.
    engine::Transform* from = m_claimButton ? &m_claimButton->transform() : &transform();
    // Asked for again instead of being kept from OnEnter; both read the same UpdateReward.
    const RewardInfo reward = UIPopupItem_Reward::UpdateReward();
    resources->ReceiveReward(from, reward.RewardType, reward.RewardCount);
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_UpdateReward>([](auto& t) {
        t.Field("m_rewardImage", &UIPopup_UpdateReward::m_rewardImage);
        t.Field("m_rewardCountText", &UIPopup_UpdateReward::m_rewardCountText);
        t.Field("m_claimButton", &UIPopup_UpdateReward::m_claimButton);
    });
