#include "ui/UIController_MyRanking.hpp"

#include <spdlog/spdlog.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "engine/Template.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"

namespace {

// 2019-01-01 00:00:00, the origin of the game clock's day numbers, in Unix seconds.
constexpr double kClockOrigin = 1546300800.0;

}  // namespace

std::string UIController_MyRanking::ShortDate(int32_t day, const std::string& locale) {
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, where));
    if (!format) return {};
    // Day numbers count calendar days of the local clock, so the date is read without a zone shift.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    const UDate when = (kClockOrigin + static_cast<double>(day) * 86400.0) * 1000.0;
    icu::UnicodeString text;
    format->format(when, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

int32_t UIController_MyRanking::RowCount() const {
    return static_cast<int32_t>(std::min(m_scoreTexts.size(), m_dateTexts.size()));
}

void UIController_MyRanking::Initialize() {
    // Taken on the first fill, before any date was marked (the list may never have been awake).
    if (m_dateColors.size() != m_dateTexts.size()) {
        m_dateColors.clear();
        for (const auto& text : m_dateTexts) m_dateColors.push_back(text ? text->color() : engine::Color::white());
    }
    if (m_scoreTexts.size() != m_dateTexts.size())
        spdlog::warn("UIController_MyRanking: {} score texts but {} date texts; showing {} rows",
                     m_scoreTexts.size(), m_dateTexts.size(), RowCount());
    auto* users = UserDataManager::Instance();
    for (int32_t row = 0; row < RowCount(); ++row) {
        int32_t score = -1;
        int32_t day = -1;
        if (users) users->GetScore(row + 1, score, day);
        engine::ui::Text* scoreText = m_scoreTexts[static_cast<size_t>(row)].Get();
        engine::ui::Text* dateText = m_dateTexts[static_cast<size_t>(row)].Get();
        if (scoreText) scoreText->SetText(score < 0 ? kNoScoreText : std::to_string(score));
        if (!dateText) continue;
        dateText->SetText(score < 0 || day < 0 ? "" : ShortDate(day));
        if (static_cast<size_t>(row) < m_dateColors.size()) dateText->SetColor(m_dateColors[static_cast<size_t>(row)]);
    }
}

void UIController_MyRanking::Initialize(int32_t newRank) {
    Initialize();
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
