/*
 * Writes a caller's label and value unchanged into two text components, skipping either one that
 * is not set, and registers both texts as settings of the component.
 */
#include "ui/UIPopupItem_ProfileInfo.hpp"

void UIPopupItem_ProfileInfo::SetText(const std::string& title, const std::string& value) {
    if (m_infoTitleText) m_infoTitleText->SetText(title);
    if (m_infoValueText) m_infoValueText->SetText(value);
}

static const bool kRegistered =
    engine::RegisterComponent<UIPopupItem_ProfileInfo>("UIPopupItem_ProfileInfo", [](auto& t) {
        t.Field("m_infoTitleText", &UIPopupItem_ProfileInfo::m_infoTitleText);
        t.Field("m_infoValueText", &UIPopupItem_ProfileInfo::m_infoValueText);
    });
