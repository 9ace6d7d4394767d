/*
 * Formats calendar dates and country names for a locale through ICU. Both methods return an empty
 * string when they have no proper answer, so callers need a fallback text. An empty locale means
 * ICU's default one. The class keeps no state, and each call builds its own ICU objects.
 */
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "platform/Region.hpp"

namespace platform {
namespace {

class DesktopRegion final : public IRegion {
public:
    std::string ShortDate(std::chrono::year_month_day date, const std::string& locale) const override {
        if (!date.ok()) return {};
        const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createDateInstance(icu::DateFormat::kShort, where));
        if (!format) return {};
        // The date is a calendar day: written at midnight UTC in UTC, so no zone can shift it.
        format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
        // ICU counts milliseconds since 1970 as a double: 1970-01-02 is 86400 seconds, so
        // 86400000.0.
        const auto midnight = std::chrono::sys_days{date}.time_since_epoch();
        const UDate when =
            static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(midnight).count()) * 1000.0;
        icu::UnicodeString text;
        format->format(when, text);
        std::string out;
        text.toUTF8String(out);
        return out;
    }

    std::string DisplayCountry(const std::string& regionCode, const std::string& locale) const override {
        if (regionCode.size() != 2) return {};
        std::string code;
        for (char c : regionCode) {
            // The cast matters: passing a negative char to these functions is undefined. Lower
            // case is accepted, so "de" is looked up as "DE".
            if (!std::isalpha(static_cast<unsigned char>(c))) return {};
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // Only the codes ICU lists as countries: its display call would echo any other code back.
        bool known = false;
        // ICU ends the list with a null pointer.
        for (const char* const* list = icu::Locale::getISOCountries(); *list && !known; ++list)
            known = std::strcmp(*list, code.c_str()) == 0;
        if (!known) return {};
        const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
        icu::UnicodeString name;
        icu::Locale("", code.c_str()).getDisplayCountry(where, name);
        std::string out;
        name.toUTF8String(out);
        // ICU returns the code itself when it has no name for it, which counts as no answer.
        return out == code ? std::string{} : out;
    }
};

}  // namespace

std::unique_ptr<IRegion> MakeDesktopRegion() {
    return std::make_unique<DesktopRegion>();
}

}  // namespace platform
