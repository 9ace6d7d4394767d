// One reward: the icon of its kind and its count in decimal.
#pragma once

#include "app/base/GameTypes.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class UIPopupItem_Reward : public engine::Component {
public:
    engine::Ref<engine::ui::Image> m_rewardImage;
    engine::Ref<engine::ui::Text> m_rewardCountText;

    void SetReward(const RewardInfo& rewardInfo);
    // The same look on any image and text (each may be none).
    static void Show(engine::ui::Image* image, engine::ui::Text* count, const RewardInfo& rewardInfo);
    // The update reward as the scene sets it (VariableManager), or its defaults without one.
    static RewardInfo UpdateReward();
};
