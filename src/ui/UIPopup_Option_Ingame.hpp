// The in-game settings: music, sound and vibration toggles, "save and exit" to the lobby, the link
// to the maker's other game, and close buttons to go back to the game.
//
// Each setting shows one button of its pair: the enable button while it is on (pressing it turns the
// setting off), the disable button while it is off (pressing it turns it on). A toggle stores the
// setting in the player's options, plays the button haptic (only while vibration is on) and shows
// the other button; music is applied at once. Exit saves the running game so that it can be
// continued, goes back to the lobby and closes the popup.
//
// Links: the outside facilities this popup needs that the platform does not offer yet; each is
// optional (without one, nothing happens beyond a log line).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
}

class UIPopup_Option_Ingame : public UIPopup<UIPopup_Option_Ingame> {
public:
    static constexpr const char* kFernwickAddressKey = "OtherGameAddress";  // deployment setting

    // Template settings.
    engine::Ref<engine::ui::Button> m_bgmEnableButton;
    engine::Ref<engine::ui::Button> m_bgmDisableButton;
    engine::Ref<engine::ui::Button> m_soundEnableButton;
    engine::Ref<engine::ui::Button> m_soundDisableButton;
    engine::Ref<engine::ui::Button> m_hapticEnableButton;
    engine::Ref<engine::ui::Button> m_hapticDisableButton;
    engine::Ref<engine::ui::Button> m_exitButton;
    engine::Ref<engine::ui::Button> m_fernwickButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;

    void OnClick_BGM(bool enable);
    void OnClick_Sound(bool enable);
    void OnClick_Haptic(bool enable);
    void OnClick_Exit();
    void OpenFernwick();
    // Shows each pair as the stored settings say.
    void Refresh();

private:
    void AfterToggle();
};
