// The screen root of the in-game screen (its HUD controllers arrive with the HUD work).
#pragma once

#include "ui/IUIRoot.hpp"

class UIInGame : public UIRoot<UIInGame> {
public:
    std::optional<GameStep> ScreenStep() const override { return GameStep::InGame; }
};
