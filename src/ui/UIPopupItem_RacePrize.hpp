// One entry of the race's prize list: the reward's icon and its count as a plain number.
#pragma once

#include "app/base/GameTypes.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class UIPopupItem_RacePrize : public engine::Component {
public:
    void SetReward(const RewardInfo& rewardInfo);

    engine::Ref<engine::ui::Image> m_rewardImage;
    engine::Ref<engine::ui::Text> m_rewardCountText;
};
