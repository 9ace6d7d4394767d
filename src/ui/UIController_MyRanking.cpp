/*
 * Fills the score and date rows from UserDataManager, and can then mark one row as new. The plain
 * Initialize rewrites every row, including its colour, so the marking overload runs it first and
 * changes its one row afterwards. The template colours are captured once and shared by later
 * fills, which is how an old mark disappears.
 */
#include "ui/UIController_MyRanking.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "engine/Template.hpp"
#include "engine/ui/Text.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"

std::string UIController_MyRanking::ShortDate(int32_t day, const std::string& locale) {
    // Day 0 of the game clock is 2019-01-01; day numbers count calendar days of the local clock.
    using namespace std::chrono;
    // Adding to sys_days lets the calendar handle month lengths and leap years: day 31 is 1
    // February 2019 and day 365 is 1 January 2020.
    const year_month_day date{sys_days{year{2019} / January / 1} + days{day}};
    return platform::Region().ShortDate(date, locale);
}

int32_t UIController_MyRanking::RowCount() const {
    return static_cast<int32_t>(std::min(m_scoreTexts.size(), m_dateTexts.size()));
}

void UIController_MyRanking::Initialize() {
    // Taken on the first fill, before any date was marked (the list may never have been awake).
    if (m_dateColors.size() != m_dateTexts.size()) {
        m_dateColors.clear();
        for (const auto& text : m_dateTexts)
            m_dateColors.push_back(text ? text->color() : engine::Color::white());
    }
    if (m_scoreTexts.size() != m_dateTexts.size())
        spdlog::warn("UIController_MyRanking: {} score texts but {} date texts; showing {} rows",
                     m_scoreTexts.size(), m_dateTexts.size(), RowCount());
    auto* users = UserDataManager::Instance();
    for (int32_t row = 0; row < RowCount(); ++row) {
        // The -1 presets stand for "no score" and "no day", and they remain in place when there is
        // no user data manager.
        int32_t score = -1;
        int32_t day = -1;
        // GetScore counts ranks from 1, while rows and newRank count from 0.
        if (users) users->GetScore(row + 1, score, day);
        engine::ui::Text* scoreText = m_scoreTexts[static_cast<size_t>(row)].Get();
        engine::ui::Text* dateText = m_dateTexts[static_cast<size_t>(row)].Get();
        if (scoreText) scoreText->SetText(score < 0 ? kNoScoreText : std::to_string(score));
        if (!dateText) continue;
        dateText->SetText(score < 0 || day < 0 ? "" : ShortDate(day));
        if (static_cast<size_t>(row) < m_dateColors.size())
            dateText->SetColor(m_dateColors[static_cast<size_t>(row)]);
    }
}

void UIController_MyRanking::Initialize(int32_t newRank) {
    Initialize();
    // A negative rank also marks nothing, and the list stays as just filled.
    if (newRank < 0 || newRank >= RowCount()) return;
    if (engine::ui::Text* dateText = m_dateTexts[static_cast<size_t>(newRank)].Get()) {
        dateText->SetText(kNewText);
        dateText->SetColor(m_newColor);
    }
}

static const bool kRegistered =
    engine::RegisterComponent<UIController_MyRanking>("UIController_MyRanking", [](auto& t) {
        t.Field("m_scoreTexts", &UIController_MyRanking::m_scoreTexts)
            .Field("m_dateTexts", &UIController_MyRanking::m_dateTexts)
            .Field("m_newColor", &UIController_MyRanking::m_newColor);
    });
