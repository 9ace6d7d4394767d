#include "ui/UILobbyPageButton.hpp"

void UILobbyPageButton::Initialize(std::function<void()> buttonAction) {
    if (!m_button || !buttonAction) return;
    m_button->onClick.AddListener(std::move(buttonAction));
}

void UILobbyPageButton::ActiveTween(bool active) {
    for (auto& tween : m_tweens) {
        if (!tween) continue;
        if (active) {
            // Play on a running tween only sets its direction, so a selected tab keeps its rhythm.
            tween->Play();
        } else {
            tween->Stop();
            tween->ProcessAnimationCurve(0);
        }
    }
}

static const bool kRegistered =
    engine::ui::Button::RegisterType() &&
    engine::RegisterComponent<UILobbyPageButton>("UILobbyPageButton", [](auto& t) {
        t.Field("m_button", &UILobbyPageButton::m_button);
        t.Field("m_tweens", &UILobbyPageButton::m_tweens);
    });
