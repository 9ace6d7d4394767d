#include "app/UIManager.hpp"

#include <spdlog/spdlog.h>

IUIRoot* UIManager::RootFor(GameStep step) const {
    for (auto& c : m_uis)
        if (auto* root = dynamic_cast<IUIRoot*>(c.Get()))
            if (root->ScreenStep() == step) return root;
    return nullptr;
}

void UIManager::Init() {
    for (auto& c : m_uis)
        if (auto* s = dynamic_cast<ISingletonObject*>(c.Get())) s->Initialize();
    // The safe area widget arrives with the interface toolkit; it fits itself when it wakes.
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
    m_prevGameStep = gameStep;
    if (IUIRoot* next = RootFor(gameStep)) next->OnEnter();
    spdlog::debug("UIManager: screen {}", engine::EnumName(gameStep));
}

static const bool kRegistered = engine::RegisterComponent<UIManager>(
    "UIManager", [](auto& t) { t.Field("m_uis", &UIManager::m_uis); });
