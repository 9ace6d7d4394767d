// The in-game screen: the root shown while a game is played (game step InGame).
//
// It hosts the HUD controllers (score, next fruit, fruit gauge, item bar) in m_uiControllers: OnLoad
// initialises each of them once, OnEnter shows the screen and enters them in list order, OnExit hides
// it and leaves them. Entries that are not controllers are skipped.
//
// m_uiBotAnchor marks the top edge of the bottom HUD band. OnLoad installs the stage camera's link
// to it (its pivot in screen pixels), so the camera fit keeps the container above the band. The
// settings button opens the in-game settings, but only while the stage is in play.
#pragma once

#include <optional>
#include <vector>

#include "engine/Math.hpp"
#include "ui/IUIRoot.hpp"

namespace engine::ui {
class Button;
class RectTransform;
}  // namespace engine::ui

class UIInGame : public UIRoot<UIInGame> {
public:
    std::optional<GameStep> ScreenStep() const override { return GameStep::InGame; }

    // Template settings.
    engine::Ref<engine::ui::RectTransform> m_uiBotAnchor;
    std::vector<engine::Ref<engine::Component>> m_uiControllers;  // each ISingletonObject + IUIController
    engine::Ref<engine::ui::Button> m_settingButton;

    engine::ui::RectTransform* BotAnchor() const { return m_uiBotAnchor.Get(); }
    // The anchor's pivot in screen pixels (origin bottom left) as laid out now; none without one.
    std::optional<engine::Vector3> BotAnchorScreenPosition() const;

    void Initialize(const Parameters& parameters = {}) override;
    void OnLoad() override;
    void OnEnter() override;
    void OnExit() override;

    void OnClick_Setting();

private:
    int m_settingListener = 0;
};
