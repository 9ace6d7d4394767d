// The screen root of the game-end screen (its results arrive with the game-end work).
#pragma once

#include <cstdint>

#include "ui/IUIRoot.hpp"

class UIGameEnd : public UIRoot<UIGameEnd>, public IGameEndScreen {
public:
    std::optional<GameStep> ScreenStep() const override { return GameStep::GameEnd; }
    void SetScore(int32_t score) override { m_score = score; }
    int32_t Score() const { return m_score; }

private:
    int32_t m_score = 0;
};
