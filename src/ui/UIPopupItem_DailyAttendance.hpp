// One day of the attendance calendar's page, and the page's last, larger day.
//
// SetContent(day, reward, value) shows the day's title ("DAY 3"), the reward's icon and count (a skin
// shows its own art instead), then SetObject: the reached look while the calendar has come this far
// and the unreached look otherwise; the icon tinted for today, for a claimed day or for a day still to
// come; the today mark on the current day and the stamp on a claimed one.
//
// The last item previews a skin reward with the skin's fruits (the skin in use from the loaded skin,
// another from its atlas, loaded for as long as the item shows it) and uses its coin looks for any
// other reward: exactly one of the coin reached and coin unreached looks shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/render/Sprite.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class UIPopupItem_DailyAttendance : public engine::Component {
public:
    virtual void SetContent(int32_t day, RewardType itemType, int32_t value);
    virtual void SetObject();
    virtual void Release() {}

    int32_t Day() const { return m_day; }
    RewardType RewardItemType() const { return m_rewardItemType; }
    int32_t Value() const { return m_value; }

    engine::Ref<engine::GameObject> m_checkObject;  // the claimed stamp
    engine::Ref<engine::GameObject> m_notiObject;   // today's ring
    engine::Ref<engine::GameObject> m_enableObject;
    engine::Ref<engine::GameObject> m_disableObject;
    std::vector<engine::Ref<engine::ui::Image>> m_rewardImages;
    std::vector<engine::Ref<engine::ui::Text>> m_titleTexts;
    std::vector<engine::Ref<engine::ui::Text>> m_rewardCountTexts;
    engine::Color m_claimColor{1, 1, 1, 1};
    engine::Color m_receivedColor{0.6f, 0.6f, 0.6f, 1};
    engine::Color m_disableColor{0.8f, 0.8f, 0.8f, 1};

protected:
    // The tint and both marks, shared by the last item.
    void SetMarks();

    int32_t m_day = 0;
    RewardType m_rewardItemType = RewardType::None;
    int32_t m_value = 0;
};

class UIPopupItem_DailyAttendanceLast : public UIPopupItem_DailyAttendance {
public:
    void SetContent(int32_t day, RewardType itemType, int32_t value) override;
    void SetObject() override;
    void Release() override;
    void OnDestroy() override { Release(); }

    engine::Ref<engine::GameObject> m_goldEnableObject;
    engine::Ref<engine::GameObject> m_goldDisableObject;
    // The skin preview: one body and face image per fruit size in m_skinSteps, for both looks.
    std::vector<::StepType> m_skinSteps;
    std::vector<engine::Ref<engine::ui::Image>> m_enableBodies, m_enableFaces;
    std::vector<engine::Ref<engine::ui::Image>> m_disableBodies, m_disableFaces;
    std::shared_ptr<engine::SpriteAtlas> m_useAtlas;
};
