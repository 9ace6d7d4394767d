#include "ui/UIPopup_Loading.hpp"

#include "engine/Time.hpp"

void UIPopup_Loading::OnEnter(const Parameters&) {
    m_time = 0;
}

void UIPopup_Loading::Update() {
    m_time += engine::Time::unscaledDeltaTime();
    if (m_time >= kMaxTime) Close();  // may destroy this object: nothing after it
}

static const bool kRegistered = RegisterPopup<UIPopup_Loading>();
