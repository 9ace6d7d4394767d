// UILobbyPageButton: one tab of the lobby's bottom bar, with the tweens that animate its icon while
// its page is the selected one.
//
// Initialize(buttonAction) adds the action to the tab's clicks. ActiveTween(true) plays every tween;
// ActiveTween(false) stops each and puts it back to the start of its curve, so an unselected icon
// always rests in its start pose.
#pragma once

#include <functional>
#include <vector>

#include "engine/Template.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Button.hpp"

class UILobbyPageButton : public engine::Component {
public:
    engine::Ref<engine::ui::Button> m_button;  // template setting
    std::vector<engine::Ref<Tween>> m_tweens;  // template setting

    void Initialize(std::function<void()> buttonAction);
    void ActiveTween(bool active);
};
