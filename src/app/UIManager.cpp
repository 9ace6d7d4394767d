/*
 * Drives the step screens through one component list, asking each entry by dynamic_cast for the
 * interface it offers. Init brings the screens to a known state, Load passes OnLoad on to the
 * roots, and SetUI switches between screens. They share m_prevGameStep, which tells SetUI which
 * screen to leave.
 */
#include "app/UIManager.hpp"

#include <spdlog/spdlog.h>

#include "app/base/InputManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UITypes.hpp"
#include "ui/BannerArea.hpp"
#include "ui/SafeArea.hpp"

IUIRoot* UIManager::RootFor(GameStep step) const {
    // An empty entry casts to null and is skipped; if two roots report the same step, the first
    // listed wins.
    for (auto& c : m_uis)
        if (auto* root = dynamic_cast<IUIRoot*>(c.Get()))
            if (root->ScreenStep() == step) return root;
    return nullptr;
}

void UIManager::Init() {
    // Touches that land on the interface are not the stage's.
    InputManager::SetOverUITest(engine::ui::IsPointerOverUI);
    for (auto& c : m_uis)
        if (auto* s = dynamic_cast<ISingletonObject*>(c.Get())) s->Initialize();
    if (m_safeArea) m_safeArea->Initialize();
    // These OnExit calls come with no OnEnter before them, so a screen's OnExit must cope with
    // that.
    for (GameStep step : {GameStep::Loading, GameStep::Main, GameStep::InGame, GameStep::GameEnd})
        if (IUIRoot* root = RootFor(step)) root->OnExit();
    if (IUIRoot* loading = RootFor(GameStep::Loading)) loading->OnEnter();
    m_prevGameStep = GameStep::Loading;
}

void UIManager::Load(std::function<void()> complete) {
    for (auto& c : m_uis)
        if (auto* root = dynamic_cast<IUIRoot*>(c.Get())) root->OnLoad();
    complete();
}

void UIManager::SetUI(GameStep gameStep) {
    const bool known = gameStep >= GameStep::Loading && gameStep <= GameStep::GameEnd;
    if (!known) return;
    if (IUIRoot* prev = RootFor(m_prevGameStep)) prev->OnExit();
    // Set between the two calls: CurrentStep() still gives the old step during OnExit and already
    // the new one during OnEnter.
    m_prevGameStep = gameStep;
    if (IUIRoot* next = RootFor(gameStep)) next->OnEnter();
    if (m_bannerArea) m_bannerArea->Initialize();
    spdlog::debug("UIManager: screen {}", engine::EnumName(gameStep));
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() && engine::RegisterComponent<UIManager>("UIManager", [](auto& t) {
        t.Field("m_bannerArea", &UIManager::m_bannerArea);
        t.Field("m_safeArea", &UIManager::m_safeArea);
        t.Field("m_uis", &UIManager::m_uis);
        t.Field("m_uiCamera", &UIManager::m_uiCamera);
        t.Field("m_uiCanvas", &UIManager::m_uiCanvas);
        t.Field("m_uiEffectParent", &UIManager::m_uiEffectParent);
    });
