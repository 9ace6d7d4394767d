/*
 * Shows the player's settings and applies each change at once. A handler stores the new value in
 * the user data, passes it to the sound, window or language service where one is involved, and
 * ends in Refresh, which draws the controls from the stored values. A toggle is a pair of button
 * lists, of which one is shown at a time. Awake binds the fixed buttons and sliders, and OnEnter
 * binds the toggles.
 */
#include "ui/UIPopup_Option.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/base/FindManager.hpp"
#include "content/Haptics.hpp"
#include "content/LocalizeItem.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SoundManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"

namespace {

// The enable list is visible while the setting is on, the disable list while it is off. Both lists
// may hold several buttons, since the popup has two content layouts.
void ShowPairs(const UIPopup_Option::Buttons& enable, const UIPopup_Option::Buttons& disable, bool on) {
    for (auto& b : enable)
        if (b) b->gameObject().SetActive(on);
    for (auto& b : disable)
        if (b) b->gameObject().SetActive(!on);
}

// Replaces every listener, so entering again never doubles a handler.
template <class Handler>
void Bind(const UIPopup_Option::Buttons& buttons, const engine::Ref<UIPopup_Option>& self, Handler handler) {
    for (auto& button : buttons) {
        if (!button) continue;
        button->onClick.RemoveAllListeners();
        // The handler gets the popup as an argument after the Ref is tested, so the handlers need
        // no capture of their own.
        button->onClick.AddListener([self, handler] {
            if (self) handler(*self);
        });
    }
}

template <class Handler>
void BindPair(const UIPopup_Option::Buttons& enable, const UIPopup_Option::Buttons& disable,
              const engine::Ref<UIPopup_Option>& self, Handler handler) {
    // A visible enable button means the setting is on, so pressing it turns the setting off. With
    // the music on, a press on m_bgmEnableButtons calls OnClick_BGM(false).
    Bind(enable, self, [handler](UIPopup_Option& p) { handler(p, false); });
    Bind(disable, self, [handler](UIPopup_Option& p) { handler(p, true); });
}

void OpenAddress(const std::string& settingKey, const char* what) {
    // Stays empty when there are no services or no deployment settings, which leads to the warning
    // below.
    std::string address;
    if (platform::HasServices())
        if (auto* deployment = platform::Services().deployment) address = deployment->GetString(settingKey);
    const auto* open = platform::HasServices() ? &platform::Services().openWebAddress : nullptr;
    // Tests the pointer first and then the function it points to, since services may exist without
    // a way to open a web address.
    if (open && *open && !address.empty())
        (*open)(address);
    else
        spdlog::warn("UIPopup_Option: {} cannot be opened here", what);
}

}  // namespace

void UIPopup_Option::Awake() {
    engine::Ref<UIPopup_Option> self(this);
    Bind(m_fernwickButtons, self, [](UIPopup_Option& p) { p.OpenFernwick(); });
    Bind(m_gdprButtons, self, [](UIPopup_Option& p) { p.OnClick_GDPR(); });
    Bind(m_folderButtons, self, [](UIPopup_Option& p) { p.OpenSaveFolder(); });
    Bind(m_closeButtons, self, [](UIPopup_Option& p) { p.Close(); });
    // Wraps the single button in a list so that it goes through Bind like the others.
    if (m_languageButton) Bind({m_languageButton}, self, [](UIPopup_Option& p) { p.OnClick_Language(); });
    // The sliders use plain AddListener, which does not replace earlier listeners, so this belongs
    // in Awake and not in OnEnter.
    if (m_musicSlider)
        m_musicSlider->onValueChanged.AddListener([self](float v) {
            // Turns the slider's fraction into a whole percentage by rounding: 0.456 gives 46,
            // where cutting off would give 45.
            if (self) self->OnMusicVolume(static_cast<int>(std::lround(v * 100)));
        });
    if (m_soundSlider)
        m_soundSlider->onValueChanged.AddListener([self](float v) {
            if (self) self->OnSoundVolume(static_cast<int>(std::lround(v * 100)));
        });
}

void UIPopup_Option::OnEnter(const Parameters&) {
    const auto* ads = AdManager::Instance();
    // Without an AdManager the region counts as outside the GDPR area, and the normal content is
    // shown.
    const bool gdpr = ads && ads->GetConsentGeography() == platform::ConsentGeography::Gdpr;
    if (m_gdprContent) m_gdprContent->SetActive(gdpr);
    if (m_normalContent) m_normalContent->SetActive(!gdpr);
    engine::Ref<UIPopup_Option> self(this);
    // Each pair shares one handler, which gets the state to switch to and not the present one.
    BindPair(m_bgmEnableButtons, m_bgmDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_BGM(on); });
    BindPair(m_soundEnableButtons, m_soundDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_Sound(on); });
    BindPair(m_hapticEnableButtons, m_hapticDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_Haptic(on); });
    BindPair(m_fullscreenEnableButtons, m_fullscreenDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_Fullscreen(on); });
    BindPair(m_pauseEnableButtons, m_pauseDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_PauseOnFocusLoss(on); });
    BindPair(m_sendLogEnableButtons, m_sendLogDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_SendLog(on); });
    BindPair(m_colourBlindEnableButtons, m_colourBlindDisableButtons, self,
             [](UIPopup_Option& p, bool on) { p.OnClick_ColourBlind(on); });
    // Draws the toggles for the first time; until then each pair stands as the template left it.
    Refresh();
}

void UIPopup_Option::Refresh() {
    auto* users = FindManager<UserDataManager>();
    // Stand in when there is no user manager, so the controls still show the default settings.
    // They are locals of the whole function because the references below may point to them.
    const UserOptionData defaultOptions;
    const UserSettingsData defaultSettings;
    const UserOptionData& options = users ? users->GetUserOptionData() : defaultOptions;
    const UserSettingsData& settings = users ? users->GetUserSettingsData() : defaultSettings;
    ShowPairs(m_bgmEnableButtons, m_bgmDisableButtons, options.BGM);
    ShowPairs(m_soundEnableButtons, m_soundDisableButtons, options.SFX);
    ShowPairs(m_hapticEnableButtons, m_hapticDisableButtons, options.Haptic);
    ShowPairs(m_sendLogEnableButtons, m_sendLogDisableButtons, options.SendLog);
    ShowPairs(m_pauseEnableButtons, m_pauseDisableButtons, settings.PauseOnFocusLoss);
    ShowPairs(m_colourBlindEnableButtons, m_colourBlindDisableButtons, settings.ColourBlind);
    auto* window = platform::HasServices() ? platform::Services().window : nullptr;
    // Full screen is read from the window and not from the user data, so the buttons show the mode
    // the window is really in. Without a window it counts as off.
    ShowPairs(m_fullscreenEnableButtons, m_fullscreenDisableButtons, window && window->Fullscreen());
    // Without a window (headless) there is nothing to switch.
    for (auto* list : {&m_fullscreenEnableButtons, &m_fullscreenDisableButtons})
        for (auto& b : *list)
            if (b) b->SetInteractable(window != nullptr);
    // The reverse of the slider listener's conversion: a stored 45 puts the slider at 0.45.
    if (m_musicSlider) m_musicSlider->SetValue(settings.MusicVolume / 100.0f, false);
    if (m_soundSlider) m_soundSlider->SetValue(settings.SoundVolume / 100.0f, false);
    if (m_musicValueText) m_musicValueText->SetText(std::to_string(settings.MusicVolume) + "%");
    if (m_soundValueText) m_soundValueText->SetText(std::to_string(settings.SoundVolume) + "%");
    if (m_languageLabel) {
        // The label gets a word code and not a finished text, so the language's name comes from
        // the word table. The code is set first, so SetLanguage works with the new one.
        m_languageLabel->m_wordCode = LanguageWord(settings.Language);
        if (auto* loc = LocalizeManager::Instance()) m_languageLabel->SetLanguage(loc->CurrentLanguage);
    }
}

// The shared end of the toggle and language handlers, to be called after the value is stored.
// Refresh reads the value back, so the buttons show what was kept and not just what was pressed.
void UIPopup_Option::AfterToggle() {
    // The pulse follows the vibration setting as it is after the press.
    haptics::Play(platform::HapticPattern::ButtonTouch);
    Refresh();
}

void UIPopup_Option::OnClick_BGM(bool active) {
    if (auto* users = FindManager<UserDataManager>()) users->SetBGM(active);
    // ActiveBGM takes no argument, so the setting has to be stored before it is called.
    if (auto* sound = FindManager<SoundManager>()) sound->ActiveBGM();
    AfterToggle();
}

void UIPopup_Option::OnClick_Sound(bool active) {
    // Just stores the flag; unlike the music toggle, it makes no call to the SoundManager.
    if (auto* users = FindManager<UserDataManager>()) users->SetSFX(active);
    AfterToggle();
}

void UIPopup_Option::OnClick_Haptic(bool active) {
    // Stored before AfterToggle asks for its pulse, so switching vibration off already counts for
    // this press.
    if (auto* users = FindManager<UserDataManager>()) users->SetHaptic(active);
    AfterToggle();
}

void UIPopup_Option::OnClick_SendLog(bool active) {
    if (auto* users = FindManager<UserDataManager>()) users->SetSendLog(active);
    AfterToggle();
}

void UIPopup_Option::OnClick_PauseOnFocusLoss(bool active) {
    if (auto* users = FindManager<UserDataManager>()) users->SetPauseOnFocusLoss(active);
    // The window is told as well, so the change takes effect now. Without a window the choice is
    // only stored.
    if (platform::HasServices() && platform::Services().window)
        platform::Services().window->SetPauseWhenUnfocused(active);
    AfterToggle();
}

void UIPopup_Option::OnClick_ColourBlind(bool active) {
    // The stored flag is the whole change here; nothing else is told of it.
    if (auto* users = FindManager<UserDataManager>()) users->SetColourBlind(active);
    AfterToggle();
}

void UIPopup_Option::OnClick_Fullscreen(bool active) {
    // Nothing is written to the user data here. Refresh then asks the window, so a switch the
    // window did not make leaves the buttons as they were.
    if (platform::HasServices() && platform::Services().window)
        platform::Services().window->SetFullscreen(active);
    AfterToggle();
}

void UIPopup_Option::OnMusicVolume(int percent) {
    if (auto* users = FindManager<UserDataManager>()) users->SetMusicVolume(percent);
    // Called after the new percentage is stored, because ApplyVolume is not given the value.
    if (auto* sound = FindManager<SoundManager>()) sound->ApplyVolume();
    // Calls Refresh and not AfterToggle: a drag can report many values, and each would set off a
    // pulse.
    Refresh();
}

void UIPopup_Option::OnSoundVolume(int percent) {
    if (auto* users = FindManager<UserDataManager>()) users->SetSoundVolume(percent);
    if (auto* sound = FindManager<SoundManager>()) {
        // Has to come before the sample, which would otherwise play at the old level.
        sound->ApplyVolume();
        sound->ActiveMergeSound();  // a sample of the new level
    }
    Refresh();
}

int UIPopup_Option::NextLanguage(int language) {
    // Steps through the languages by number and goes from JP, or any higher number, back to
    // automatic. Leaving automatic also adds one, so kAutomaticLanguage must lie one below the
    // first language for the cycle to reach it. A language added after JP needs this limit moved.
    return language >= static_cast<int>(LanguageType::JP) ? UserSettingsData::kAutomaticLanguage
                                                          : language + 1;
}

const char* UIPopup_Option::LanguageWord(int language) {
    switch (language) {
        case static_cast<int>(LanguageType::ENG):
            return "UI_Popup_Option_LanguageENG";
        case static_cast<int>(LanguageType::KOR):
            return "UI_Popup_Option_LanguageKOR";
        case static_cast<int>(LanguageType::JP):
            return "UI_Popup_Option_LanguageJP";
        // Covers the automatic setting and any number without a word of its own. A new language
        // needs a case above, or its label reads as automatic.
        default:
            return "UI_Popup_Option_LanguageAuto";
    }
}

void UIPopup_Option::OnClick_Language() {
    auto* users = FindManager<UserDataManager>();
    // With nowhere to store the choice, the press ends here without a pulse or a redraw.
    if (!users) return;
    users->SetLanguage(NextLanguage(users->GetUserSettingsData().Language));
    // Reads the language back from the user data, so the LocalizeManager gets the value that was
    // stored. This can be the automatic value, passed on through the same cast. It runs before
    // AfterToggle, whose Refresh gives the label the current language.
    if (auto* loc = LocalizeManager::Instance())
        loc->ChooseLanguage(static_cast<LanguageType>(users->GetUserSettingsData().Language));
    AfterToggle();
}

void UIPopup_Option::OnClick_GDPR() {
    // Without an AdManager the press does nothing.
    if (auto* ads = AdManager::Instance()) ads->ShowConsentDialog();
}

void UIPopup_Option::OpenFernwick() {
    OpenAddress(kFernwickAddressKey, "the other game's store page");
    // Logged for each press, even when OpenAddress could only write its warning.
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent("MarketLink:Android:Fernwick");
}

void UIPopup_Option::OpenSaveFolder() {
    // Without services this returns silently; the warning below is for services that have no
    // folder opener or no data path.
    if (!platform::HasServices()) return;
    const auto& services = platform::Services();
    if (services.openFolder && !services.paths.data.empty())
        services.openFolder(services.paths.data);
    else
        spdlog::warn("UIPopup_Option: the save folder cannot be opened here");
}

// The && makes the order certain: the engine's UI types are registered first, and the popup only
// if that succeeds. Static objects in different source files have no fixed order of
// initialization, so this one asks for the types itself and does not count on them being there.
static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_Option>([](auto& t) {
        using P = UIPopup_Option;
        t.Field("m_normalContent", &P::m_normalContent);
        t.Field("m_gdprContent", &P::m_gdprContent);
        t.Field("m_bgmEnableButtons", &P::m_bgmEnableButtons);
        t.Field("m_bgmDisableButtons", &P::m_bgmDisableButtons);
        t.Field("m_soundEnableButtons", &P::m_soundEnableButtons);
        t.Field("m_soundDisableButtons", &P::m_soundDisableButtons);
        t.Field("m_hapticEnableButtons", &P::m_hapticEnableButtons);
        t.Field("m_hapticDisableButtons", &P::m_hapticDisableButtons);
        t.Field("m_musicSlider", &P::m_musicSlider);
        t.Field("m_soundSlider", &P::m_soundSlider);
        t.Field("m_musicValueText", &P::m_musicValueText);
        t.Field("m_soundValueText", &P::m_soundValueText);
        t.Field("m_fullscreenEnableButtons", &P::m_fullscreenEnableButtons);
        t.Field("m_fullscreenDisableButtons", &P::m_fullscreenDisableButtons);
        t.Field("m_pauseEnableButtons", &P::m_pauseEnableButtons);
        t.Field("m_pauseDisableButtons", &P::m_pauseDisableButtons);
        t.Field("m_sendLogEnableButtons", &P::m_sendLogEnableButtons);
        t.Field("m_sendLogDisableButtons", &P::m_sendLogDisableButtons);
        t.Field("m_colourBlindEnableButtons", &P::m_colourBlindEnableButtons);
        t.Field("m_colourBlindDisableButtons", &P::m_colourBlindDisableButtons);
        t.Field("m_languageButton", &P::m_languageButton);
        t.Field("m_languageLabel", &P::m_languageLabel);
        t.Field("m_gdprButtons", &P::m_gdprButtons);
        t.Field("m_folderButtons", &P::m_folderButtons);
        t.Field("m_fernwickButtons", &P::m_fernwickButtons);
        t.Field("m_closeButtons", &P::m_closeButtons);
    });
