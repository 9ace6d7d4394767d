/*
 * Shows the stored music, sound and vibration settings as button pairs during a game and carries
 * out the player's presses. Awake binds the buttons that leave the popup, and OnEnter binds the
 * toggles and the exit, then calls Refresh. Each toggle handler writes its setting through
 * UserDataManager, then AfterToggle plays the haptic and has Refresh read the settings back, so
 * the buttons follow the stored value and not the press. Managers are looked up at each use and
 * skipped when absent.
 */
#include "ui/UIPopup_Option_Ingame.hpp"

#include <spdlog/spdlog.h>

#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "content/Haptics.hpp"
#include "content/SoundManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UITypes.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "stage/StageController_Save.hpp"

namespace {

// Exactly one of the two objects ends up active: with on = true the enable button shows and the
// disable button hides. Either pointer may be null when the template leaves that button out.
void ShowPair(engine::ui::Button* enable, engine::ui::Button* disable, bool on) {
    if (enable) enable->gameObject().SetActive(on);
    if (disable) disable->gameObject().SetActive(!on);
}

// Replaces every listener of `button` by `handler`, so entering again never doubles a handler.
template <class Handler>
void Bind(engine::ui::Button* button, const engine::Ref<UIPopup_Option_Ingame>& self, Handler handler) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    // The listener tests its Ref at press time, because the popup may be gone by then; the handler
    // gets a plain reference only after that test.
    button->onClick.AddListener([self, handler] {
        if (self) handler(*self);
    });
}

}  // namespace

void UIPopup_Option_Ingame::Awake() {
    engine::Ref<UIPopup_Option_Ingame> self(this);
    Bind(m_fernwickButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OpenFernwick(); });
    for (auto& button : m_closeButtons) Bind(button.Get(), self, [](UIPopup_Option_Ingame& p) { p.Close(); });
}

void UIPopup_Option_Ingame::OnEnter(const Parameters& parameters) {
    engine::Ref<UIPopup_Option_Ingame> self(this);
    // Each button passes the state to change to, not the state it shows. With music on, the enable
    // button is visible and its press stores false; Refresh then swaps in the disable button,
    // whose press stores true.
    Bind(m_bgmEnableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_BGM(false); });
    Bind(m_bgmDisableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_BGM(true); });
    Bind(m_soundEnableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_Sound(false); });
    Bind(m_soundDisableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_Sound(true); });
    Bind(m_hapticEnableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_Haptic(false); });
    Bind(m_hapticDisableButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_Haptic(true); });
    Bind(m_exitButton.Get(), self, [](UIPopup_Option_Ingame& p) { p.OnClick_Exit(); });
    Refresh();
}

void UIPopup_Option_Ingame::Refresh() {
    auto* users = FindManager<UserDataManager>();
    const UserOptionData defaults;
    // Without a UserDataManager the pairs show the values of a default-constructed UserOptionData.
    // The reference may point at defaults, so that object has to live as long as options is used.
    const UserOptionData& options = users ? users->GetUserOptionData() : defaults;
    ShowPair(m_bgmEnableButton.Get(), m_bgmDisableButton.Get(), options.BGM);
    ShowPair(m_soundEnableButton.Get(), m_soundDisableButton.Get(), options.SFX);
    ShowPair(m_hapticEnableButton.Get(), m_hapticDisableButton.Get(), options.Haptic);
}

void UIPopup_Option_Ingame::AfterToggle() {
    // The pulse follows the vibration setting as it is after the press.
    haptics::Play(platform::HapticPattern::ButtonTouch);
    Refresh();
}

void UIPopup_Option_Ingame::OnClick_BGM(bool enable) {
    if (auto* users = FindManager<UserDataManager>()) users->SetBGM(enable);
    // ActiveBGM takes no argument, so the new setting must be stored before this call for the
    // music to follow it.
    if (auto* sound = FindManager<SoundManager>()) sound->ActiveBGM();
    AfterToggle();
}

void UIPopup_Option_Ingame::OnClick_Sound(bool enable) {
    if (auto* users = FindManager<UserDataManager>()) users->SetSFX(enable);
    AfterToggle();
}

void UIPopup_Option_Ingame::OnClick_Haptic(bool enable) {
    if (auto* users = FindManager<UserDataManager>()) users->SetHaptic(enable);
    AfterToggle();
}

void UIPopup_Option_Ingame::OnClick_Exit() {
    // The save comes before Home(), while the game being left is still the current one.
    if (auto* save = StageController_Save::Instance()) save->Save(false);
    if (auto* game = FindManager<GameManager>()) game->Home();
    Close();  // may destroy this object: nothing after it
}

void UIPopup_Option_Ingame::OpenFernwick() {
    // The address stays empty without platform services or a deployment object, and an empty
    // address leads to the warning below.
    std::string address;
    if (platform::HasServices())
        if (auto* deployment = platform::Services().deployment)
            address = deployment->GetString(kFernwickAddressKey);
    // This points at the platform's opener without copying it. The test below needs both checks:
    // the pointer is null without services, and the opener itself may be unset.
    const auto* open = platform::HasServices() ? &platform::Services().openWebAddress : nullptr;
    if (open && *open && !address.empty())
        (*open)(address);
    else
        spdlog::warn("UIPopup_Option_Ingame: the other game's store page cannot be opened here");
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent("MarketLink:Android:Fernwick");
}

// Runs during static initialisation. The && keeps the order: the engine's UI types are registered
// first, and the popup only if that returns true.
static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && RegisterPopup<UIPopup_Option_Ingame>([](auto& t) {
        using P = UIPopup_Option_Ingame;
        t.Field("m_bgmEnableButton", &P::m_bgmEnableButton);
        t.Field("m_bgmDisableButton", &P::m_bgmDisableButton);
        t.Field("m_soundEnableButton", &P::m_soundEnableButton);
        t.Field("m_soundDisableButton", &P::m_soundDisableButton);
        t.Field("m_hapticEnableButton", &P::m_hapticEnableButton);
        t.Field("m_hapticDisableButton", &P::m_hapticDisableButton);
        t.Field("m_exitButton", &P::m_exitButton);
        t.Field("m_fernwickButton", &P::m_fernwickButton);
        t.Field("m_closeButtons", &P::m_closeButtons);
    });
