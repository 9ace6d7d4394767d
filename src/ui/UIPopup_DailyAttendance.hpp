// The attendance calendar's popup: one page of seven days (days 1 to 7 until day 8, then 8 to 14), the
// claim button while today is unclaimed, then the one-more button that claims today's reward again
// after a rewarded advert (never for a skin claimed as itself). The calendar's rules live in
// DailyManager; the popup shows them and flies the rewards from the button that claimed them.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
}  // namespace engine::ui

class UIPopupItem_DailyAttendance;

class UIPopup_DailyAttendance : public UIPopup<UIPopup_DailyAttendance> {
public:
    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnExit() override;

    void SetContent();
    void SetButton();
    void OnClick_Receive();
    void OnClick_Receive_OneMore();

    std::vector<engine::Ref<UIPopupItem_DailyAttendance>> m_uiItems;
    engine::Ref<engine::ui::Button> m_receiveButton;
    engine::Ref<engine::ui::Button> m_oneMoreReceiveButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;
};
