// UIController_MyRanking: the player's best-score list, one row per text pair.
//
// Row k (from 0) shows the player's (k+1)-th best score and the day it was made: the score in plain
// decimal and the date in the system locale's short date form, or "-" and no date when the player has
// fewer scores. Initialize(newRank) marks the row of a score just added: its date reads "NEW!" (a
// position past the last row marks nothing), in m_newColor; the other dates keep their template colour.
// The number of rows is the shorter of the two lists; a
// missing text is skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class Text;
}

class UIController_MyRanking : public engine::Component {
public:
    static constexpr const char* kNewText = "NEW!";
    static constexpr const char* kNoScoreText = "-";

    std::vector<engine::Ref<engine::ui::Text>> m_scoreTexts;  // template setting, one per row
    std::vector<engine::Ref<engine::ui::Text>> m_dateTexts;   // template setting, one per row
    engine::Color m_newColor{1.0f, 0.353f, 0.235f, 1.0f};     // template setting: the "NEW!" date

    void Initialize();
    void Initialize(int32_t newRank);
    int32_t RowCount() const;

    // 1 January 2019 plus `day` days in the short date form of `locale` ("en_US", ...; the system
    // locale when empty), from the platform's region data. Empty when it cannot be written.
    static std::string ShortDate(int32_t day, const std::string& locale = "");

private:
    std::vector<engine::Color> m_dateColors;  // each date text's template colour
};
