// The lobby's settings: music, effects and vibration switches, the music and effects volumes, full
// screen, the focus pause, the language, "send usage statistics", the privacy settings, the folder
// of the saves and the link to the maker's other game.
//
// Rules:
// - Two alternative contents: the one with the privacy button shows where the ad mediation SDK says
//   the player is under the GDPR, the other everywhere else.
// - A switch shows one button of its pair: the enable button while the setting is on (pressing it
//   turns it off), the disable button while it is off. Every change is stored at once and takes
//   effect at once; the records are saved on their usual cadence. A switch plays the button haptic
//   after storing, so switching vibration on gives a tick and switching it off does not.
// - Volumes are whole percents 0..100; the sound manager applies them to what is playing now.
// - The language button steps automatic -> English -> Korean -> Japanese -> automatic; the texts
//   take the new font set at once.
// - Full screen follows the window (F11 changes it too), so the popup reads it when it opens.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Slider;
class Text;
}  // namespace engine::ui
class LocalizeItem;

class UIPopup_Option : public UIPopup<UIPopup_Option> {
public:
    static constexpr const char* kFernwickAddressKey = "OtherGameAddress";  // deployment setting
    using Buttons = std::vector<engine::Ref<engine::ui::Button>>;

    // Template settings, in the design's order first.
    engine::Ref<engine::GameObject> m_normalContent;
    engine::Ref<engine::GameObject> m_gdprContent;
    Buttons m_bgmEnableButtons, m_bgmDisableButtons;
    Buttons m_soundEnableButtons, m_soundDisableButtons;
    Buttons m_hapticEnableButtons, m_hapticDisableButtons;
    // The desktop settings.
    engine::Ref<engine::ui::Slider> m_musicSlider, m_soundSlider;
    engine::Ref<engine::ui::Text> m_musicValueText, m_soundValueText;
    Buttons m_fullscreenEnableButtons, m_fullscreenDisableButtons;
    Buttons m_pauseEnableButtons, m_pauseDisableButtons;
    Buttons m_sendLogEnableButtons, m_sendLogDisableButtons;
    Buttons m_colourBlindEnableButtons, m_colourBlindDisableButtons;
    engine::Ref<engine::ui::Button> m_languageButton;
    engine::Ref<LocalizeItem> m_languageLabel;
    Buttons m_gdprButtons, m_folderButtons, m_fernwickButtons, m_closeButtons;

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;

    void OnClick_BGM(bool active);
    void OnClick_Sound(bool active);
    void OnClick_Haptic(bool active);
    void OnClick_GDPR();
    void OpenFernwick();

    void OnMusicVolume(int percent);
    void OnSoundVolume(int percent);
    void OnClick_Fullscreen(bool active);
    void OnClick_PauseOnFocusLoss(bool active);
    void OnClick_SendLog(bool active);
    void OnClick_ColourBlind(bool active);
    void OnClick_Language();
    void OpenSaveFolder();

    // Shows every switch, slider and label as the stored settings say.
    void Refresh();
    // The language the button steps to after `language` (a UserSettingsData language value).
    static int NextLanguage(int language);
    static const char* LanguageWord(int language);

private:
    void AfterToggle();
};
