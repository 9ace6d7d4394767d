// Region data for tests: the same answer on every machine, whatever its locale. A short date is
// written "YYYY-MM-DD" in every locale, unless the test set a text for that date and locale. Country
// names come from a small table (KR, JP, US, GB, DE, FR in "en", "ko" and "ja", English for any other
// locale, and a long one, "GS", for layouts), unless the test set a name; any other code answers "".
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "platform/Region.hpp"

namespace platform {

class FakeRegion final : public IRegion {
public:
    std::string ShortDate(std::chrono::year_month_day date, const std::string& locale) const override;

    // What ShortDate answers for `date` in `locale` from now on ("" is the system locale).
    void SetShortDate(std::chrono::year_month_day date, const std::string& locale, std::string text);
    std::string DisplayCountry(const std::string& regionCode, const std::string& locale) const override;
    // What DisplayCountry answers for `regionCode` (upper case) in every locale from now on.
    void SetCountryName(const std::string& regionCode, std::string name);

private:
    std::map<std::pair<std::string, std::chrono::sys_days>, std::string> m_shortDates;
    std::map<std::string, std::string> m_countryNames;
};

}  // namespace platform
