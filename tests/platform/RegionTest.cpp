/*
 * Checks the date and country text of the desktop region, and which provider Region() hands out.
 * Tables hold the exact strings expected for named locales, while the tests on how codes are read
 * compare one answer with another, so the machine's own locale does not matter. The last test
 * swaps a fake in through InstallServices and must take it out again, since the installed set is
 * shared by later callers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Region.hpp"
#include "platform/Services.hpp"
#include "platform/test/FakeRegion.hpp"

namespace platform {
namespace {

using namespace std::chrono;

// Shows padding and year length: 1/1/19 against 01.01.19 and 01/01/2019.
constexpr year_month_day kNewYear{year{2019} / January / 1};
// Shows field order, as 29 cannot be a month.
constexpr year_month_day kLeapDay{year{2024} / February / 29};

TEST(PlatformDesktopRegion, ShortDatesFollowTheLocale) {
    struct Case {
        const char* locale;
        year_month_day date;
        const char* text;
    };
    const Case cases[] = {
        {"en_US", kNewYear, "1/1/19"},     {"en_US", kLeapDay, "2/29/24"},  {"en_GB", kLeapDay, "29/02/2024"},
        {"de_DE", kNewYear, "01.01.19"},   {"de_DE", kLeapDay, "29.02.24"}, {"ja_JP", kLeapDay, "2024/02/29"},
        {"ko_KR", kLeapDay, "24. 2. 29."}, {"fr", kNewYear, "01/01/2019"},
    };
    auto region = MakeDesktopRegion();
    for (const Case& c : cases) EXPECT_EQ(region->ShortDate(c.date, c.locale), c.text) << c.locale;
}

TEST(PlatformDesktopRegion, CodesAreReadWithoutRegardToCaseOrSeparator) {
    auto region = MakeDesktopRegion();
    for (const auto& [written, canonical] : {std::pair{"EN_us", "en_US"}, std::pair{"en-US", "en_US"},
                                             std::pair{"de-de", "de_DE"}, std::pair{"JA_jp", "ja_JP"}})
        EXPECT_EQ(region->ShortDate(kLeapDay, written), region->ShortDate(kLeapDay, canonical)) << written;
}

TEST(PlatformDesktopRegion, UnknownOrMalformedCodesAnswerInTheSystemLocale) {
    auto region = MakeDesktopRegion();
    // An empty code asks for the system locale; whatever it answers here is the yardstick for the
    // bad codes.
    const std::string system = region->ShortDate(kLeapDay, "");
    ASSERT_FALSE(system.empty());
    for (const char* code : {"xx_YY", "zz", "!!", "12345", " "})
        EXPECT_EQ(region->ShortDate(kLeapDay, code), system) << "'" << code << "'";
    // year_month_day can hold a date that does not exist, so the region has to test for it and
    // answer empty text.
    EXPECT_EQ(region->ShortDate(year{2019} / February / 30, "en_US"), "") << "no such day";
}

TEST(PlatformDesktopRegion, CountryNamesFollowTheLocaleAndOnlyRealCodesAnswer) {
    auto region = MakeDesktopRegion();
    struct Case {
        const char* code;
        const char* locale;
        const char* name;
    };
    // Two letters are not enough: "ZZ" has the right shape and still gets no name.
    const Case cases[] = {
        {"KR", "en", "South Korea"},
        {"kr", "en_US", "South Korea"},
        {"DE", "de", "Deutschland"},
        {"JP", "ja", "日本"},
        {"US", "ko", "미국"},
        {"", "en", ""},
        {"ETC", "en", ""},
        {"All", "en", ""},
        {"ZZ", "en", ""},
        {"12", "en", ""},
        {"K", "en", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(region->DisplayCountry(c.code, c.locale), c.name) << "'" << c.code << "' in " << c.locale;
}

TEST(PlatformRegion, TheInstalledRegionAnswersAndTheDesktopsStandsInForNone) {
    // No region data installed: the desktop's answers.
    EXPECT_EQ(Region().ShortDate(kNewYear, "en_US"), "1/1/19");

    FakeRegion fake;
    fake.SetShortDate(kNewYear, "en_US", "New Year");
    PlatformServices services;
    services.region = &fake;
    InstallServices(services);
    EXPECT_EQ(Region().ShortDate(kNewYear, "en_US"), "New Year");
    EXPECT_EQ(Region().ShortDate(kNewYear, "de_DE"), "2019-01-01") << "only the date and locale set";
    EXPECT_EQ(Region().ShortDate(kLeapDay, "en_US"), "2024-02-29");

    // The empty set sends Region() back to the desktop and drops the pointer to the local fake
    // before that is destroyed.
    InstallServices(PlatformServices{});
    EXPECT_EQ(Region().ShortDate(kNewYear, "en_US"), "1/1/19") << "installed without region data";
}

}  // namespace
}  // namespace platform
