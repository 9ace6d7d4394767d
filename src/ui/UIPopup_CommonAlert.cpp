/*
 * Shows one panel picked from a list by the alert's number and runs a clock that ends the popup.
 * OnEnter reads the parameters, passes the type to SetType and restarts m_time; Update then adds
 * unscaled frame time until kMaxTime is reached.
 */
#include "ui/UIPopup_CommonAlert.hpp"

#include "engine/Time.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

void UIPopup_CommonAlert::Awake() {
    engine::Ref<UIPopup_CommonAlert> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->OnClick_Close();
            });
}

void UIPopup_CommonAlert::OnEnter(const Parameters& parameters) {
    AlertType type = AlertType::InternetConnection;
    // A typed value wins over a plain int, so the int 2 selects SaveProblem. With neither, the
    // type set above stands.
    if (const auto* t = ParamAt<AlertType>(parameters, 0))
        type = *t;
    else if (const auto* i = ParamAt<int>(parameters, 0))
        type = static_cast<AlertType>(*i);
    else
        spdlog::error("UIPopup_CommonAlert: opened without an AlertType at index 0; showing {}",
                      engine::EnumName(type));
    SetType(type);
    if (const auto* message = ParamAt<std::string>(parameters, 1); message && m_saveMessage)
        m_saveMessage->SetText(*message);
    // Counting starts at this opening, so time from an earlier one cannot close it early.
    m_time = 0;
}

void UIPopup_CommonAlert::SetType(AlertType alertType) {
    for (auto& panel : m_alertObjects)
        if (panel) panel->SetActive(false);
    const auto index = static_cast<size_t>(alertType);
    // The sign is tested before the index is used, since -1 as size_t would be a huge number. The
    // panels are already hidden here, so a failure leaves none showing.
    if (static_cast<int32_t>(alertType) < 0 || index >= m_alertObjects.size() || !m_alertObjects[index]) {
        spdlog::error("UIPopup_CommonAlert: no panel for alert {}", engine::EnumName(alertType));
        return;
    }
    m_alertObjects[index]->SetActive(true);
}

void UIPopup_CommonAlert::Update() {
    m_time += engine::Time::unscaledDeltaTime();
    if (m_time >= kMaxTime) Close();  // may destroy this object: nothing after it
}

static const bool kRegistered = RegisterPopup<UIPopup_CommonAlert>([](auto& t) {
    t.Field("m_alertObjects", &UIPopup_CommonAlert::m_alertObjects);
    t.Field("m_closeButtons", &UIPopup_CommonAlert::m_closeButtons);
    t.Field("m_saveMessage", &UIPopup_CommonAlert::m_saveMessage);
});
