#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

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
        const auto midnight = std::chrono::sys_days{date}.time_since_epoch();
        const UDate when =
            static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(midnight).count()) * 1000.0;
        icu::UnicodeString text;
        format->format(when, text);
        std::string out;
        text.toUTF8String(out);
        return out;
    }
};

}  // namespace

std::unique_ptr<IRegion> MakeDesktopRegion() {
    return std::make_unique<DesktopRegion>();
}

}  // namespace platform
