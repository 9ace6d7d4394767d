/*
 * Shows one percentage, passed as the first parameter on entry, and reacts to its close buttons
 * and to a named animation event. Awake connects both, and OnDestroy takes the animation callback
 * off again.
 */
#include "ui/UIPopup_ResultQuillon.hpp"

#include "engine/render/Animation.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"

std::string UIPopup_ResultQuillon::PercentageText(int32_t percentage) {
    return std::to_string(percentage) + "%";
}

void UIPopup_ResultQuillon::Awake() {
    engine::Ref<UIPopup_ResultQuillon> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->OnClick_Close();
            });
    // The callback is registered under this object's address, the same key OnDestroy uses to
    // remove it. Events with other names are ignored.
    if (m_receiver)
        m_receiver->AddCallback(this, [self](const std::string& name) {
            if (self && name == kEndAnimationEvent) self->EndAnimation();
        });
}

void UIPopup_ResultQuillon::OnDestroy() {
    if (m_receiver) m_receiver->RemoveCallback(this);
}

void UIPopup_ResultQuillon::OnEnter(const Parameters& parameters) {
    // The caller must pass an int32_t at index 0; without it the popup logs an error and closes
    // instead of showing a result.
    const int32_t* percentage = ParamAt<int32_t>(parameters, 0);
    if (!percentage) {
        spdlog::error("UIPopup_ResultQuillon: opened without a percentage at index 0");
        Close();  // destroys this object: nothing after it
        return;
    }
    if (m_text) m_text->SetText(PercentageText(*percentage));
}

static const bool kRegistered = RegisterPopup<UIPopup_ResultQuillon>([](auto& t) {
    t.Field("m_text", &UIPopup_ResultQuillon::m_text)
        .Field("m_receiver", &UIPopup_ResultQuillon::m_receiver)
        .Field("m_closeButtons", &UIPopup_ResultQuillon::m_closeButtons);
});
