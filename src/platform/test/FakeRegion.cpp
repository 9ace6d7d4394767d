/*
 * Answers each lookup from what a test stored first, and falls back to fixed data otherwise: a
 * format string for dates, a static table for countries. The lookups are const and leave both maps
 * as they are, so an override must be set before the call that should see it.
 */
#include "platform/test/FakeRegion.hpp"

#include <cctype>
#include <cstdio>

namespace platform {

std::string FakeRegion::ShortDate(std::chrono::year_month_day date, const std::string& locale) const {
    // A date such as 30 February stops here; converted to sys_days it would become a day in March
    // and could pick up that day's text.
    if (!date.ok()) return {};
    auto it = m_shortDates.find({locale, std::chrono::sys_days{date}});
    if (it != m_shortDates.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

void FakeRegion::SetShortDate(std::chrono::year_month_day date, const std::string& locale, std::string text) {
    m_shortDates[{locale, std::chrono::sys_days{date}}] = std::move(text);
}

std::string FakeRegion::DisplayCountry(const std::string& regionCode, const std::string& locale) const {
    std::string code;
    // Lets "kr" find "KR". The unsigned char cast keeps toupper defined for bytes above 127.
    for (char c : regionCode) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (auto set = m_countryNames.find(code); set != m_countryNames.end()) return set->second;
    struct Row {
        const char* code;
        const char* en;
        const char* ko;
        const char* ja;
    };
    static const Row kRows[] = {
        {"KR", "South Korea", "대한민국", "韓国"},
        {"JP", "Japan", "일본", "日本"},
        {"US", "United States", "미국", "アメリカ合衆国"},
        {"GB", "United Kingdom", "영국", "イギリス"},
        {"DE", "Germany", "독일", "ドイツ"},
        {"FR", "France", "프랑스", "フランス"},
        {"GS", "South Georgia & South Sandwich Islands", "사우스조지아 사우스샌드위치 제도",
         "サウスジョージア・サウスサンドウィッチ諸島"},
    };
    // "ko-KR" and "ko_KR" both reduce to "ko"; an empty or one-letter locale is fine too and ends
    // up with the English name.
    const std::string language = locale.substr(0, 2);
    for (const Row& row : kRows)
        if (code == row.code) return language == "ko" ? row.ko : language == "ja" ? row.ja : row.en;
    return {};
}

void FakeRegion::SetCountryName(const std::string& regionCode, std::string name) {
    // The key is stored as given while DisplayCountry searches in upper case, so a lower-case key
    // would not match.
    m_countryNames[regionCode] = std::move(name);
}

}  // namespace platform
