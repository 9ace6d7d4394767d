// The score plate of the in-game screen.
//
// Entering the screen shows 0; the stage's scoring tells every new total through StageLinks'
// SetScore, which the game's links send to the score plate on show. The label is written in plain
// decimal (no grouping) and only when the shown number changes.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/UIController.hpp"

namespace engine::ui {
class Text;
}

class UIController_Score : public UIController<UIController_Score> {
public:
    engine::Ref<engine::ui::Text> m_scoreText;  // template setting

    void Initialize(const Parameters& parameters = {}) override;
    void OnEnter() override;
    void SetScore(int32_t score);

private:
    std::optional<int32_t> m_shownScore;
};
