/*
 * Runs the in-game screen by passing its life cycle on to a list of HUD controllers and by opening
 * the settings popup. OnLoad initialises the controllers, then OnEnter and OnExit reach them each
 * time the screen is shown or left, after the base class has done its part. The list holds plain
 * components, so each call finds its receivers by dynamic_cast.
 */
#include "ui/UIInGame.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UITypes.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Camera.hpp"
#include "ui/IUIRoot.hpp"
#include "ui/UIController.hpp"
#include "ui/UIPopup_Option_Ingame.hpp"

std::optional<engine::Vector3> UIInGame::BotAnchorScreenPosition() const {
    if (!m_uiBotAnchor) return std::nullopt;
    // Taken from the layout itself, not from the Transform: the screen may have been entered this
    // very frame, before any layout pass.
    const engine::Vector2 p = m_uiBotAnchor->worldMatrix().Apply({0, 0});
    return engine::Vector3{p.x, p.y, 0};
}

void UIInGame::Initialize(const Parameters& parameters) {
    UIRoot<UIInGame>::Initialize(parameters);
    if (!m_settingButton) return;
    // Initialize may run more than once. Dropping the earlier listener first keeps one tap from
    // calling OnClick_Setting twice.
    if (m_settingListener) m_settingButton->onClick.RemoveListener(m_settingListener);
    engine::Ref<UIInGame> self(this);
    m_settingListener = m_settingButton->onClick.AddListener([self] {
        if (self) self->OnClick_Setting();
    });
}

void UIInGame::OnLoad() {
    UIRoot<UIInGame>::OnLoad();
    // An empty reference also gives a null cast, so gaps in the list do no harm.
    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<ISingletonObject*>(c.Get())) controller->Initialize();
}

void UIInGame::OnEnter() {
    UIRoot<UIInGame>::OnEnter();
    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<IUIController*>(c.Get())) controller->OnEnter();
}

void UIInGame::OnExit() {
    UIRoot<UIInGame>::OnExit();
    for (auto& c : m_uiControllers)
        if (auto* controller = dynamic_cast<IUIController*>(c.Get())) controller->OnExit();
}

void UIInGame::OnClick_Setting() {
    Stage* stage = Stage::Instance();
    // Taps outside play are ignored, for example while no stage exists.
    if (!stage || !stage->IsPlay) return;
    if (UIPopup_Option_Ingame* popup = UIPopup_Option_Ingame::Instance()) popup->SetActive(true);
}

// The UI types come first; should their registration answer false, this component is not
// registered.
static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && engine::RegisterComponent<UIInGame>("UIInGame", [](auto& t) {
        t.Field("m_uiBotAnchor", &UIInGame::m_uiBotAnchor);
        t.Field("m_uiControllers", &UIInGame::m_uiControllers);
        t.Field("m_settingButton", &UIInGame::m_settingButton);
    });
