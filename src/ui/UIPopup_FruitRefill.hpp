// The fruit-refill break: a pause notice with no content of its own. However it closes (its button,
// the back key), the drop controller refills the fruit allowance.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
}

class UIPopup_FruitRefill : public UIPopup<UIPopup_FruitRefill> {
public:
    void Awake() override;
    void OnExit() override;

    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;
};
