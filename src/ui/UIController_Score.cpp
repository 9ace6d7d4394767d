/*
 * Writes the score to a text label and remembers the last number written, so repeated totals cost
 * no text update.
 */
#include "ui/UIController_Score.hpp"

#include <string>

#include "engine/ui/Text.hpp"
#include "engine/ui/UITypes.hpp"

void UIController_Score::Initialize(const Parameters& parameters) {
    UIController<UIController_Score>::Initialize(parameters);
    // An empty value equals no score, so the next SetScore writes the label even for 0.
    m_shownScore.reset();
}

void UIController_Score::OnEnter() {
    UIController<UIController_Score>::OnEnter();
    SetScore(0);
}

void UIController_Score::SetScore(int32_t score) {
    if (!m_scoreText) return;
    if (m_shownScore == score) return;
    // Remembered only when a label exists, so a number that was never displayed does not suppress
    // a later write.
    m_shownScore = score;
    m_scoreText->SetText(std::to_string(score));
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() &&
    engine::RegisterComponent<UIController_Score>(
        "UIController_Score", [](auto& t) { t.Field("m_scoreText", &UIController_Score::m_scoreText); });
