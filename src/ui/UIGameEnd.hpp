// The screen root of the game-end screen (its results arrive with the game-end work).
#pragma once

#include "ui/IUIRoot.hpp"

class UIGameEnd : public UIRoot<UIGameEnd> {
public:
    std::optional<GameStep> ScreenStep() const override { return GameStep::GameEnd; }
};
