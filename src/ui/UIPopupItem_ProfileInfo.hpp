// UIPopupItem_ProfileInfo: one statistic of the profile popup, a label and its value.
#pragma once

#include <string>

#include "engine/Template.hpp"
#include "engine/ui/Text.hpp"

class UIPopupItem_ProfileInfo : public engine::Component {
public:
    // ---- template settings ----
    engine::Ref<engine::ui::Text> m_infoTitleText;
    engine::Ref<engine::ui::Text> m_infoValueText;

    void SetText(const std::string& title, const std::string& value);
};
