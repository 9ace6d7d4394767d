/*
 * Keeps the player's key, the install facts and the country in static members backed by the
 * preference store, and asks the services for the start-up check and the country. The install
 * getters write a missing key first, then fill the cached value from the store if it is still
 * empty. Load calls them before it loads the warehouse logger, whose rows read commonInfo
 * directly. The requests run as routines that give the reply body to a static parser and pass the
 * result to the caller's callback. Initialize must come first, because it settles the address the
 * requests are built on.
 */
#include "services/QuillonCommon.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "services/QuillonBigQ.hpp"
#include "services/QuillonEvent.hpp"
#include "services/QuillonRequest.hpp"
#include "services/QuillonTimer.hpp"

namespace {

using namespace std::chrono;

constexpr const char* kUserKey = "QuillonUserKey";
// The store keeps keys ending in ".bac" in the backups' file.
constexpr const char* kUserKeyCopy = "QuillonUserKey.bac";
constexpr const char* kInstallVersion = "QuillonInstallVersion";
constexpr const char* kInstallTime = "QuillonInstallTime";
constexpr const char* kInstallDay = "QuillonInstallDay";
constexpr const char* kCountry = "QuillonCountry";

// The letter O and the digit 0 are left out, which makes 34 digits. A '0' in a code is therefore
// padding and not a digit.
constexpr std::string_view kCodeDigits = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";

platform::IPreferenceStore& Prefs() {
    return *platform::Services().prefs;
}
platform::ClockReading Now() {
    return platform::Services().clock->Now();
}
std::string RunningVersion() {
    return platform::Services().appInfo->Version();
}

std::mt19937_64& Random() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// The services send their clock as milliseconds since 1970; anything outside years 1 to 9999 is not a
// time they could mean, and is treated like any other unreadable field.
platform::UtcTime FromEpochMilliseconds(double ms) {
    constexpr double kFirst = -62135596800000.0;  // 0001-01-01 00:00:00
    constexpr double kLast = 253402300799999.0;   // 9999-12-31 23:59:59.999
    // The check comes before the rounding, because a value too large for the integer type has no
    // defined result there. The exception ends up in ParseInitCheckReply, which then gives no
    // answer at all.
    if (ms < kFirst || ms > kLast) throw std::out_of_range("server time is out of range");
    return platform::UtcTime{milliseconds{std::llround(ms)}};
}

}  // namespace

void QuillonCommon::Initialize() {
    SceneSingleton::Initialize();
    const auto& deployment = *platform::Services().deployment;
    if (address.empty()) address = deployment.GetString("GameServiceAddress");
    if (devAddress.empty()) devAddress = deployment.GetString("GameServiceDevAddress");
    if (gameKey.empty()) gameKey = deployment.GetString("GameKey");
    // The deployment can switch test mode on but not off: when this is false, the scene's own
    // setting stands.
    if (deployment.GetBool("GameServiceTestMode")) testMode = true;
    if (testMode) {
        if (devAddress.empty())
            spdlog::warn("QuillonCommon: test mode without a development address; using the live one");
        else
            address = devAddress;
    }
    // Paths are appended without a separator; a missing '/' would send requests to another host.
    if (!address.empty() && address.back() != '/') address += '/';
    // This comes last because SetInfo copies both strings: the address must already be the chosen
    // one with its '/', and a later change here would not reach QuillonEvent.
    if (auto* event = QuillonEvent::Instance()) event->SetInfo(address, gameKey);
}

// The getters are called for what they leave in commonInfo, so their results are dropped. The
// country may still be empty when the logger starts, since GetCountryInfo returns while its lookup
// is running.
void QuillonCommon::Load(std::function<void()> complete) {
    GetUserIndex();
    commonInfo.version = RunningVersion();
    GetInstallVersion();
    GetInstallTime();
    GetCountryInfo();
    GetInstallDay();
    if (auto* timer = QuillonTimer::Instance()) timer->Load();
    if (auto* bigQ = QuillonBigQ::Instance()) bigQ->Load();
    complete();
}

// ---- identity ----

// The user key is the player's identity on the boards; a copy in the backups' file brings it back
// when the primary store was lost or damaged, so the player does not come back as someone new.
std::string QuillonCommon::GetUserIndex() {
    if (!userKey.empty()) return userKey;
    std::string stored = Prefs().GetString(kUserKey, "");
    const std::string copy = Prefs().GetString(kUserKeyCopy, "");
    bool changed = false;
    // Only the copy exists: the primary entry is written back from it. When neither exists, the
    // next step makes a new key.
    if (stored.empty() && !copy.empty()) {
        spdlog::warn("QuillonCommon: the user key was restored from its backup copy");
        stored = copy;
        Prefs().SetString(kUserKey, stored);
        changed = true;
    }
    if (stored.empty()) {
        stored = GenUserKey();
        Prefs().SetString(kUserKey, stored);
        changed = true;
    }
    // The primary entry wins: a copy that is missing or differs is overwritten. This also writes
    // the first copy of a key just generated.
    if (copy != stored) {
        Prefs().SetString(kUserKeyCopy, stored);
        changed = true;
    }
    // One flush covers both entries, and a start that finds them equal writes nothing.
    if (changed) Prefs().Flush();
    userKey = stored;
    return userKey;
}

// The key has 22 characters: five random base-34 digits, '_', eight digits for the seconds since
// 2023 and two for the milliseconds, '_', and five random decimal digits. The random parts keep
// apart two installations that make their keys in the same millisecond.
std::string QuillonCommon::GenUserKey() {
    const platform::UtcTime now = Now().utc;
    constexpr sys_days kEpoch2023 = year{2023} / January / 1;
    const int64_t seconds = floor<std::chrono::seconds>(now - kEpoch2023).count();
    // The remainder takes the sign of the count, so it is negative for a clock before 1970; adding
    // 1000 below turns -1 into 999. The largest value, 999, fits in two base-34 digits, which
    // reach 1155.
    const int64_t millis = now.time_since_epoch().count() % 1000;

    std::uniform_int_distribution<int64_t> code(0, 45435424 - 1);  // 34 to the 5th
    std::uniform_int_distribution<int> tail(0, 99999);
    char digits[6];
    std::snprintf(digits, sizeof digits, "%05d", tail(Random()));

    return GenAlphabetNumericCode(code(Random()), 5) + "_" + GenAlphabetNumericCode(seconds, 8) +
           GenAlphabetNumericCode(millis < 0 ? millis + 1000 : millis, 2) + "_" + digits;
}

// Remainders come out lowest digit first, so they are collected and then copied in reverse. For 35
// and a width of 5, 35 % 34 gives 'B' and the quotient 1 gives 'B' again, so the result is
// "000BB". The loop body runs at least once, so 0 gives "0000A" and not padding alone.
std::string QuillonCommon::GenAlphabetNumericCode(int64_t sn, int fillCount) {
    // A clock set before 2023 gives a negative count; a key must still come out.
    uint64_t n = sn < 0 ? 0 : static_cast<uint64_t>(sn);
    std::string reversed;
    do {
        reversed += kCodeDigits[n % kCodeDigits.size()];
        n /= kCodeDigits.size();
    } while (n != 0);
    const int pad = fillCount - static_cast<int>(reversed.size());
    std::string out(pad > 0 ? static_cast<size_t>(pad) : 0, '0');
    out.append(reversed.rbegin(), reversed.rend());
    return out;
}

// ---- install facts ----

void QuillonCommon::SetInstallVersion() {
    commonInfo.installversion = RunningVersion();
    Prefs().SetString(kInstallVersion, commonInfo.installversion);
    Prefs().Flush();
}

// The running version is stored only while the key is missing, so after an update this still
// returns the version first installed. The second check serves later starts, when the key exists
// but the cached value is empty.
std::string QuillonCommon::GetInstallVersion() {
    if (!Prefs().HasKey(kInstallVersion)) SetInstallVersion();
    if (commonInfo.installversion.empty())
        commonInfo.installversion = Prefs().GetString(kInstallVersion, RunningVersion());
    return commonInfo.installversion;
}

void QuillonCommon::SetInstallTime() {
    commonInfo.installtime = FormatShortDateTime(Now().utc);
    Prefs().SetString(kInstallTime, commonInfo.installtime);
    Prefs().Flush();
}

std::string QuillonCommon::GetInstallTime() {
    if (!Prefs().HasKey(kInstallTime)) SetInstallTime();
    if (commonInfo.installtime.empty()) commonInfo.installtime = Prefs().GetString(kInstallTime, "");
    return commonInfo.installtime;
}

void QuillonCommon::SetCountryInfo() {
    RequestCountryInfo([](int result, std::optional<std::string> country) {
        // A failed or empty answer stores nothing. The key stays missing, and the next
        // GetCountryInfo call asks again.
        if (result != 1 || !country || country->empty()) return;
        Prefs().SetString(kCountry, *country);
        Prefs().Flush();
        commonInfo.country = *country;
    });
}

// Does not wait for the lookup it starts: until the answer is in, the result is "" and each
// further call starts another request.
std::string QuillonCommon::GetCountryInfo() {
    if (!Prefs().HasKey(kCountry)) SetCountryInfo();
    if (commonInfo.country.empty()) commonInfo.country = Prefs().GetString(kCountry, "");
    return commonInfo.country;
}

int32_t QuillonCommon::GetInstallDay() {
    if (!Prefs().HasKey(kInstallDay)) {
        commonInfo.installday = DayNumber(Now().utc);
        Prefs().SetInt(kInstallDay, commonInfo.installday);
        Prefs().Flush();
    }
    // 0 stands for not yet read, so a later start takes the stored day here.
    if (commonInfo.installday == 0) commonInfo.installday = Prefs().GetInt(kInstallDay, 0);
    return commonInfo.installday;
}

// Counts from the stored install day: with 20240315 stored, any local time on 17 March 2024 gives
// 2. A stored value that is no date gives 0 with a warning instead of a false count.
int32_t QuillonCommon::GetPlayDay() {
    if (commonInfo.installday == 0) GetInstallDay();
    const int32_t day = commonInfo.installday;
    // Undoes DayNumber: 20240315 / 10000 is 2024, the remainder 315 / 100 is 3, and 20240315 % 100
    // is 15. Numbers such as 20240231 split just as well, so ok() has to refuse them afterwards.
    const year_month_day installed{year{day / 10000}, month{static_cast<unsigned>(day % 10000 / 100)},
                                   std::chrono::day{static_cast<unsigned>(day % 100)}};
    if (day <= 0 || !installed.ok()) {
        spdlog::warn("GetPlayDay: install day {} is not a date", day);
        return 0;
    }
    // Local midnight of that date, on the same zone-less wall clock as the local time now.
    const sys_days midnight{installed};
    spdlog::info("GetPlayDay {:04}-{:02}-{:02} 00:00:00", static_cast<int>(installed.year()),
                 static_cast<unsigned>(installed.month()), static_cast<unsigned>(installed.day()));
    // Whole days, cut towards zero: a clock set back before the install day still reads 0.
    return static_cast<int32_t>(duration_cast<days>(Now().LocalAsUtc() - midnight).count());
}

// Packs the date into decimal places: 5 March 2024 is 2024 * 10000 + 3 * 100 + 5 = 20240305, so
// later dates compare greater. Rounding down, not towards zero, keeps times before 1970 on their
// own day.
int32_t QuillonCommon::DayNumber(platform::UtcTime time) {
    const year_month_day ymd{floor<days>(time)};
    return static_cast<int32_t>(static_cast<int>(ymd.year()) * 10000 +
                                static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                                static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// The hour is the one part without a leading zero: 5 March 2024, 09:07:02 gives "24-03-05
// 9:07:02".
std::string QuillonCommon::FormatShortDateTime(platform::UtcTime time) {
    const sys_days date = floor<days>(time);
    const year_month_day ymd{date};
    const hh_mm_ss clock{floor<seconds>(time - date)};
    // The second step keeps the result in 0 to 99 for negative years too: -1 becomes 99.
    const int yy = ((static_cast<int>(ymd.year()) % 100) + 100) % 100;
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02u-%02u %d:%02d:%02d", yy, static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

// ---- gameInitCheck ----

void QuillonCommon::RequestInitGameInfo(std::function<void(std::optional<QuillonInitCheckInfo>)> result) {
    // When nothing can be sent, the callback runs before this method returns; otherwise it runs
    // later from the routine. Callers must be ready for both.
    if (!QuillonRequest::CanSend(*this, address, "gameInitCheck")) {
        if (result) result(std::nullopt);
        return;
    }
    StartRoutine(InitGameInfoWWW(std::move(result)));
}

engine::Routine QuillonCommon::InitGameInfoWWW(
    std::function<void(std::optional<QuillonInitCheckInfo>)> result) {
    auto request = QuillonRequest::Post(address + "gameInitCheck",
                                        {{"userID", QuillonRequest::B64(GetUserIndex())},
                                         {"version", RunningVersion()},
                                         {"platform", std::string(QuillonRequest::Platform)}});
    co_await QuillonRequest::Done(request);
    std::optional<QuillonInitCheckInfo> info;
    // Only a whole, successful reply is an answer: the body of an HTTP error is a proxy's or a crashed
    // service's, and a "-1" read from it would quit the game.
    if (request->result == platform::WebResult::Success)
        info = ParseInitCheckReply(request->text);
    else if (request->result == platform::WebResult::ConnectionError)
        spdlog::warn("Network Error {}", request->error);
    else
        spdlog::warn("InitGameInfoWWW: no answer ({})", request->error);
    if (result) result(std::move(info));
}

// Fields are read by position: state, update flag, country, time in milliseconds. A state other
// than 1 returns early with the rest at their defaults. A time that ParseDouble gives no value for
// leaves currentTime empty, but one out of range throws and discards the whole reply.
std::optional<QuillonInitCheckInfo> QuillonCommon::ParseInitCheckReply(std::string_view body) {
    if (body.empty()) return std::nullopt;
    try {
        const auto fields = QuillonRequest::Split(body);
        QuillonInitCheckInfo info;
        info.userState = QuillonRequest::ParseInt(QuillonRequest::FieldAt(fields, 0));
        if (info.userState != 1) return info;
        info.needUpdate = QuillonRequest::FieldAt(fields, 1) == "1";
        info.country = QuillonRequest::FieldAt(fields, 2);
        if (auto ms = QuillonRequest::ParseDouble(QuillonRequest::FieldAt(fields, 3)))
            info.currentTime = FromEpochMilliseconds(*ms);
        return info;
    } catch (const std::exception& e) {
        spdlog::error("InitGameInfoWWW Error {} / reply '{}'", e.what(), QuillonRequest::ForLog(body));
        return std::nullopt;
    }
}

// ---- getcountryinfo ----

void QuillonCommon::RequestCountryInfo(std::function<void(int, std::optional<std::string>)> sendResult) {
    if (!QuillonRequest::CanSend(*this, address, "getcountryinfo")) {
        if (sendResult) sendResult(0, std::nullopt);
        return;
    }
    StartRoutine(RequestCountryInfoWWW(std::move(sendResult)));
}

engine::Routine QuillonCommon::RequestCountryInfoWWW(
    std::function<void(int, std::optional<std::string>)> sendResult) {
    auto request = QuillonRequest::Post(address + "getcountryinfo", {});
    co_await QuillonRequest::Done(request);

    // A failed transfer is reported as status 0. This stays empty only when the parser could not
    // read the reply, and then the callback is not called.
    std::optional<CountryReply> report;
    if (request->result != platform::WebResult::Success)
        report = CountryReply{0, std::nullopt};
    else
        report = ParseCountryReply(request->text);
    if (report && sendResult) sendResult(report->first, std::move(report->second));
}

std::optional<QuillonCommon::CountryReply> QuillonCommon::ParseCountryReply(std::string_view body) {
    if (body.empty()) return CountryReply{0, std::nullopt};
    // Declared outside the try block because cause may point to one of these fields, and the
    // handler still reads it.
    const auto fields = QuillonRequest::Split(body);
    // Set only when the country field is not Base64, so the log line shows that raw text and for
    // other failures just the message.
    const std::string* cause = nullptr;
    try {
        const int32_t status = QuillonRequest::ParseInt(QuillonRequest::FieldAt(fields, 0));
        if (status != 1) return CountryReply{0, std::nullopt};  // 0, and any status we do not know
        const std::string& raw = QuillonRequest::FieldAt(fields, 1);
        auto country = QuillonRequest::FromB64(raw);
        if (!country) {
            cause = &raw;
            throw std::invalid_argument("country is not Base64");
        }
        return CountryReply{1, std::move(*country)};
    } catch (const std::exception& e) {
        spdlog::error("RequestCountryInfoWWW Error {} {}", e.what(),
                      cause ? QuillonRequest::ForLog(*cause) : std::string());
    }
    return std::nullopt;
}

// Binds the names used in scene data to the members. The user key and commonInfo are not among
// them, as they belong to the installation and not to a scene.
static const bool kRegistered = engine::RegisterComponent<QuillonCommon>("QuillonCommon", [](auto& t) {
    t.Field("address", &QuillonCommon::address)
        .Field("gameKey", &QuillonCommon::gameKey)
        .Field("testMode", &QuillonCommon::testMode)
        .Field("devAddress", &QuillonCommon::devAddress);
});
