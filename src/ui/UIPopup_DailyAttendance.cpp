/*
 * Fills the day items from the attendance table and shows the claim buttons as DailyManager
 * decides. Entering and claiming both run SetContent and SetButton, which ask the managers afresh,
 * so the popup keeps no copy of the claim state. The one-more claim has two halves: BeginOneMore
 * before the advert, and FinishOneMore in its callback.
 */
#include "ui/UIPopup_DailyAttendance.hpp"

#include "ads/AdManager.hpp"
#include "app/base/FindManager.hpp"
#include "engine/ui/Button.hpp"
#include "player/DailyManager.hpp"
#include "player/UserDataManager.hpp"
#include "ui/UIPopupItem_DailyAttendance.hpp"

void UIPopup_DailyAttendance::Awake() {
    // Listeners test this Ref at each call, so a late press does nothing once the popup is gone.
    engine::Ref<UIPopup_DailyAttendance> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
    if (m_receiveButton)
        m_receiveButton->onClick.AddListener([self] {
            if (self) self->OnClick_Receive();
        });
    if (m_oneMoreReceiveButton)
        m_oneMoreReceiveButton->onClick.AddListener([self] {
            if (self) self->OnClick_Receive_OneMore();
        });
}

void UIPopup_DailyAttendance::OnEnter(const Parameters&) {
    SetContent();
    SetButton();
}

void UIPopup_DailyAttendance::OnExit() {
    for (auto& item : m_uiItems)
        if (item) item->Release();
}

void UIPopup_DailyAttendance::SetContent() {
    auto* users = FindManager<UserDataManager>();
    if (!users) return;
    const int32_t start = DailyManager::GetPageStartDay(users->GetDailyAttendanceCurrentDay());
    const auto& rows = PlayerLinks::Get().GetDailyAttendance;
    for (size_t i = 0; i < m_uiItems.size(); ++i) {
        if (!m_uiItems[i]) continue;
        // Slots count on from the page's first day: with start 8, slot 2 shows day 10.
        const int32_t day = start + static_cast<int32_t>(i);
        // The link may be unset; each item then keeps what it had.
        const auto row = rows ? rows(day) : std::nullopt;
        if (!row) continue;  // logged by the table
        const DailyManager::Reward reward = DailyManager::GetShownReward(*row);
        m_uiItems[i]->SetContent(day, reward.Type, reward.Value);
    }
}

void UIPopup_DailyAttendance::SetButton() {
    auto* daily = FindManager<DailyManager>();
    // Without a DailyManager both buttons are hidden.
    if (m_receiveButton) m_receiveButton->gameObject().SetActive(daily && daily->IsReceiveShown());
    if (m_oneMoreReceiveButton)
        m_oneMoreReceiveButton->gameObject().SetActive(daily && daily->IsOneMoreShown());
}

void UIPopup_DailyAttendance::OnClick_Receive() {
    if (auto* daily = FindManager<DailyManager>())
        daily->Receive(m_receiveButton ? &m_receiveButton->transform() : nullptr);
    // Runs after the claim, so the buttons and items show the state it left.
    SetButton();
    SetContent();
}

void UIPopup_DailyAttendance::OnClick_Receive_OneMore() {
    auto* daily = FindManager<DailyManager>();
    const auto day = daily ? daily->BeginOneMore() : std::nullopt;
    // No day means no one-more claim was begun, so no advert is asked for.
    if (!day) return;
    engine::Ref<UIPopup_DailyAttendance> self(this);
    // Fixed before the advert plays, so the claim is finished for the day it was begun, even if
    // the current day changes meanwhile.
    const int32_t startedFor = *day;
    AdManager::RequestRewardVideo(
        [](bool) {},
        [self, startedFor](bool watched) {
            // The claim is finished even if the popup has gone: the start transform is then null,
            // and just the redraw is skipped.
            auto* manager = FindManager<DailyManager>();
            if (!manager) return;
            engine::Transform* from =
                self && self->m_oneMoreReceiveButton ? &self->m_oneMoreReceiveButton->transform() : nullptr;
            manager->FinishOneMore(startedFor, watched, from);
            if (!self) return;
            self->SetButton();
            self->SetContent();
        });
}

static const bool kRegistered = RegisterPopup<UIPopup_DailyAttendance>([](auto& t) {
    t.Field("m_uiItems", &UIPopup_DailyAttendance::m_uiItems);
    t.Field("m_receiveButton", &UIPopup_DailyAttendance::m_receiveButton);
    t.Field("m_oneMoreReceiveButton", &UIPopup_DailyAttendance::m_oneMoreReceiveButton);
    t.Field("m_closeButtons", &UIPopup_DailyAttendance::m_closeButtons);
});
