/*
 * Shows a message for a limited time: OnEnter sets the text and restarts the clock, and Update
 * closes the popup at the limit.
 */
#include "ui/UIPopup_Toast.hpp"

#include "content/LocalizeItem.hpp"
#include "content/LocalizeManager.hpp"
#include "engine/Time.hpp"

void UIPopup_Toast::OnEnter(const Parameters& parameters) {
    m_time = 0;
    // Reset first, so a length from an earlier opening does not carry over. Only a float above 0
    // replaces it; a double or an int leaves the default.
    m_seconds = kDefaultSeconds;
    if (parameters.size() > 1)
        if (const auto* seconds = std::any_cast<float>(&parameters[1]); seconds && *seconds > 0)
            m_seconds = *seconds;
    if (!m_messageItem) return;
    if (!parameters.empty())
        if (const auto* word = std::any_cast<std::string>(&parameters[0])) m_messageItem->m_wordCode = *word;
    if (auto* loc = LocalizeManager::Instance()) m_messageItem->SetLanguage(loc->CurrentLanguage);
}

const std::string& UIPopup_Toast::WordCode() const {
    static const std::string none;
    return m_messageItem ? m_messageItem->m_wordCode : none;
}

void UIPopup_Toast::Update() {
    m_time += engine::Time::unscaledDeltaTime();
    if (m_time >= m_seconds) Close();  // may destroy this object: nothing after it
}

static const bool kRegistered =
    RegisterPopup<UIPopup_Toast>([](auto& t) { t.Field("m_messageItem", &UIPopup_Toast::m_messageItem); });
