#include "platform/test/FakeRegion.hpp"

#include <cstdio>

namespace platform {

std::string FakeRegion::ShortDate(std::chrono::year_month_day date, const std::string& locale) const {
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

}  // namespace platform
