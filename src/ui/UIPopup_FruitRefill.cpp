/*
 * The refill hangs on OnExit and not on the buttons, so each way of closing leads to it.
 */
#include "ui/UIPopup_FruitRefill.hpp"

#include "engine/ui/Button.hpp"
#include "stage/StageController_Drop.hpp"

void UIPopup_FruitRefill::Awake() {
    engine::Ref<UIPopup_FruitRefill> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
}

void UIPopup_FruitRefill::OnExit() {
    // With no drop controller there is nothing to refill.
    if (auto* drop = StageController_Drop::Instance()) drop->RefillFruit();
}

static const bool kRegistered = RegisterPopup<UIPopup_FruitRefill>(
    [](auto& t) { t.Field("m_closeButtons", &UIPopup_FruitRefill::m_closeButtons); });
