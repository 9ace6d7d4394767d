// Region data: how the player's locale writes things the screens show: the short date form (the
// best-score list's dates) and the display names of countries (the rank page's national labels).
//
// Rules:
// - A locale is a code of language and optional region, "en_US", "de", "ja_JP"; a hyphen works as
//   the separator too ("en-US") and case does not matter ("EN_us" is "en_US"). "" is the system
//   locale (LC_ALL, LC_MESSAGES, LANG), read once per run.
// - A code the region data does not know, or one that is not a locale code at all ("xx_YY", "!!"),
//   is not an error: it answers in the system locale's form.
// - A date is a calendar day, with no time and no zone: it is written as that day wherever the
//   device is. An invalid date (2019-02-30) answers "".
// - Calls answer at once, without I/O that can wait, and change nothing; the desktop one may be
//   called from any thread.
//
// The desktop implementation reads ICU's locale data. The game reaches the installed one as
// platform::Region() (Services.hpp); tests install platform::FakeRegion (platform/test/).
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

class IRegion {
public:
    virtual ~IRegion() = default;
    // The locale's short date form of `date`, e.g. "3/5/24" in "en_US", "05.03.24" in "de_DE".
    virtual std::string ShortDate(std::chrono::year_month_day date, const std::string& locale) const = 0;
    // The display name in `locale` of the region whose ISO 3166 code is `regionCode` (either case:
    // "KR", "kr"), e.g. "South Korea" in "en", "대한민국" in "ko". "" for a code that names no region
    // ("", "ETC", "All", "ZZ", "12").
    virtual std::string DisplayCountry(const std::string& regionCode, const std::string& locale) const = 0;
};

std::unique_ptr<IRegion> MakeDesktopRegion();

}  // namespace platform
