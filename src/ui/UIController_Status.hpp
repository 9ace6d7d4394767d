// UIController_Status: the lobby's status bar: hearts with the refill timer, gold and the nickname,
// and the places where flying coin and item rewards land.
//
// - Hearts: the count; while a refill runs (the HeartRefill schedule says so) the timer block and
//   the refill button show instead of the "full" label. The schedule's text is "MM:SS", split at
//   ":" into the minutes and seconds labels.
// - The heart button opens UIPopup_HeartRefill, but only while the hearts are below the cap; the
//   name plate opens UIPopup_Profile, the gear UIPopup_Option (each through PopupGateway, so a popup
//   that is not there yet is simply not shown); the gold counter scrolls the lobby to the Shop.
// - The player records reach the bar published by Initialize through PlayerLinks (SetGoldCount,
//   SetHeartCount, MoneyTarget, ProfileTarget); the targets answer none while it is not on screen.
// Initialize may run again: the schedule subscriptions are replaced, never doubled.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UIController.hpp"

class UIController_Status : public UIController<UIController_Status> {
public:
    // ---- template settings ----
    engine::Ref<engine::Transform> m_profileTarget;
    engine::Ref<engine::ui::Text> m_nameText;
    engine::Ref<engine::ui::Text> m_heartCountText;
    engine::Ref<engine::GameObject> m_heartFullText;
    engine::Ref<engine::GameObject> m_heartTimeText;
    engine::Ref<engine::ui::Text> m_heartRefillTimeSecText;
    engine::Ref<engine::ui::Text> m_heartRefillTimeMinText;
    engine::Ref<engine::GameObject> m_heartRefillButton;
    engine::Ref<engine::ui::Text> m_goldText;
    engine::Ref<engine::Transform> m_moneyTarget;
    engine::Ref<engine::ui::Button> m_profileButton;
    engine::Ref<engine::ui::Button> m_heartButton;
    engine::Ref<engine::ui::Button> m_goldButton;
    engine::Ref<engine::ui::Button> m_settingButton;

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void OnEnter() override;
    void OnDestroy() override;

    void SetHeartCount();
    void SetGoldCount();
    void SetNameText();

    void SchedularHeartRefillActive(bool active);
    void SchedulerHeartRefillText(const std::string& text);

    // World positions of the two fly-to targets; none while the bar is hidden.
    std::optional<engine::Vector3> MoneyTarget() const;
    std::optional<engine::Vector3> ProfileTarget() const;

    void OnClick_Profile();
    void OnClick_HeartRefill();
    void OnClick_Gold();
    void OnClick_Setting();

private:
    void Unsubscribe();

    int m_heartActiveSubscription = 0;
    int m_heartTextSubscription = 0;
    bool m_buttonsBound = false;
    std::optional<std::string> m_defaultName;  // the plate's template text, shown while no name is set
};
