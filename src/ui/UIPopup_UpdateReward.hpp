// The update reward at the end of start-up: shows the reward; closing it (the claim button or any
// other way) grants it once, flying from the claim button.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class UIPopup_UpdateReward : public UIPopup<UIPopup_UpdateReward> {
public:
    engine::Ref<engine::ui::Image> m_rewardImage;
    engine::Ref<engine::ui::Text> m_rewardCountText;
    engine::Ref<engine::ui::Button> m_claimButton;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnExit() override;

private:
    bool m_shown = false;  // entered and not yet claimed
};
