// Shows the one screen root that belongs to the current game step.
#pragma once

#include <vector>

#include "app/GameTypes.hpp"
#include "app/SceneSingleton.hpp"
#include "ui/IUIRoot.hpp"

class UIManager : public SceneSingleton<UIManager> {
public:
    // Initialises every screen root, leaves the four step screens, then enters the loading screen.
    void Init();
    void Load(std::function<void()> complete) override;
    // Leaves the current step's screen and enters the screen of `gameStep`.
    void SetUI(GameStep gameStep);

    GameStep CurrentStep() const { return m_prevGameStep; }
    IUIRoot* RootFor(GameStep step) const;

    std::vector<engine::Ref<engine::Component>> m_uis;  // scene setting: every screen root

private:
    GameStep m_prevGameStep = GameStep::Loading;
};
