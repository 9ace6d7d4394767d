// The game-services core: the user key, the install facts, the start-up check and the country lookup,
// against the fake web and a standing clock.
#include "services/QuillonCommon.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/Template.hpp"
#include "platform/TestSupport.hpp"
#include "services/Base64.hpp"
#include "services/QuillonBigQ.hpp"
#include "services/QuillonEvent.hpp"
#include "services/QuillonTimer.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace std::chrono;
using platform::WebResult;

// Adds the time of day to midnight UTC of the date. Tests that need a local time subtract the zone
// offset themselves.
platform::UtcTime Utc(year_month_day date, hours h = hours{0}, minutes m = minutes{0}, seconds s = seconds{0},
                      milliseconds ms = milliseconds{0}) {
    return platform::UtcTime{sys_days{date} + h + m + s + ms};
}

// Both the key and the install facts live in two places: static caches on QuillonCommon and the
// preference store. Tests tell them apart by clearing one and reading through the other.
struct QuillonCommonTest : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    engine::GameObject* host = nullptr;
    QuillonCommon* common = nullptr;

    QuillonCommonTest() {
        // The caches are static, so without this a key or install date from an earlier test would
        // be answered in place of the store's.
        QuillonCommon::userKey.clear();
        QuillonCommon::commonInfo = {};
        host = engine::GameObject::Create("GameServices");
        host->AddComponent<QuillonEvent>();
        host->AddComponent<QuillonTimer>();
        host->AddComponent<QuillonBigQ>();
        common = host->AddComponent<QuillonCommon>();
    }

    // A restart: the in-memory caches go, the store stays.
    void Restart() {
        QuillonCommon::userKey.clear();
        QuillonCommon::commonInfo = {};
    }

    // Returns true only if the callback ran inside Load itself, before any tick or web reply,
    // which is how the tests show that loading doesn't wait for the country lookup.
    bool LoadNow() {
        bool completed = false;
        common->Load([&] { completed = true; });
        return completed;
    }
};

TEST(QuillonCommonCode, WritesBase34WithZeroPaddingAndNeverCuts) {
    struct Case {
        int64_t sn;
        int fill;
        const char* code;
    };
    // The digits run A to N, P to Z, then 1 to 9, for 0 to 33; the letter O is left out. "0" is
    // padding and not a digit, so zero is "A" and pads to "0A". 1155 is 33*34+33, hence "99".
    // 45435423 is 34^5-1, the last value that fits five places; one more takes six, because the
    // width is a minimum. A negative number is coded as zero.
    const Case cases[] = {
        {0, 2, "0A"},   {34, 2, "BA"},          {1155, 2, "99"},
        {0, 0, "A"},    {13, 1, "N"},           {14, 1, "P"},
        {33, 1, "9"},   {45435423, 5, "99999"}, {45435424, 5, "BAAAAA"},
        {-7, 3, "00A"},  // a clock before the key's epoch still gives a key
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuillonCommon::GenAlphabetNumericCode(c.sn, c.fill), c.code) << c.sn << "," << c.fill;
}

TEST_F(QuillonCommonTest, FirstRunMakesOneUserKeyAndKeepsIt) {
    // Noon UTC is 21:00 at this offset, so a key built from local time would differ in its middle
    // part.
    services.clock.Set(Utc(year{2024} / 3 / 5, hours{12}, minutes{0}, seconds{0}, milliseconds{999}),
                       9 * 3600);
    // The middle part is two codes run together. 37108800 seconds are the digits 27, 26, 5, 1, 10,
    // giving "32FBK", padded to eight places as "00032FBK"; 999 ms are 29*34+13, giving "5N".
    const std::string key = QuillonCommon::GetUserIndex();

    // Random code (left-padded with "0" when the draw is small), seconds since 2023 in UTC (37108800),
    // milliseconds (999), random digits.
    EXPECT_TRUE(std::regex_match(key, std::regex("[0A-NP-Z1-9]{5}_00032FBK5N_[0-9]{5}"))) << key;
    EXPECT_EQ(services.prefs->GetString("QuillonUserKey"), key);

    services.prefs->DeleteKey("QuillonUserKey");
    EXPECT_EQ(QuillonCommon::GetUserIndex(), key) << "the cached key is answered without the store";

    Restart();
    // The backup still holds the first run's key here, so the next read shows that the primary
    // wins when the two differ, and that reading it also overwrites the backup.
    services.prefs->SetString("QuillonUserKey", "STORD_00032FBK5N_00042");
    EXPECT_EQ(QuillonCommon::GetUserIndex(), "STORD_00032FBK5N_00042");

    EXPECT_EQ(services.prefs->GetString("QuillonUserKey.bac"), "STORD_00032FBK5N_00042")
        << "the backups' file keeps a copy";

    // The primary store lost (damaged, moved aside): the copy brings the same player back.
    Restart();
    services.prefs->DeleteKey("QuillonUserKey");
    EXPECT_EQ(QuillonCommon::GetUserIndex(), "STORD_00032FBK5N_00042");
    // Falling back to the copy also repairs the primary, so the following start no longer depends
    // on the backup.
    EXPECT_EQ(services.prefs->GetString("QuillonUserKey"), "STORD_00032FBK5N_00042");

    // Neither copy: a new player.
    Restart();
    // An empty stored key is treated like a missing one; otherwise the player would go on with an
    // empty identity.
    services.prefs->SetString("QuillonUserKey", "");
    services.prefs->DeleteKey("QuillonUserKey.bac");
    const std::string fresh = QuillonCommon::GetUserIndex();
    // 22 is 5 + 1 + 10 + 1 + 5: random code, underscore, time code, underscore, random digits.
    EXPECT_EQ(fresh.size(), 22u);
    EXPECT_EQ(services.prefs->GetString("QuillonUserKey"), fresh);
    EXPECT_EQ(services.prefs->GetString("QuillonUserKey.bac"), fresh);
}

TEST_F(QuillonCommonTest, InstallFactsAreFixedOnTheFirstRun) {
    // 09:05:03 UTC is still the evening before at UTC-10: the facts are UTC.
    services.clock.Set(Utc(year{2024} / 3 / 5, hours{9}, minutes{5}, seconds{3}), -10 * 3600);
    services.appInfo.version = "1.0.0";
    ASSERT_TRUE(LoadNow()) << "Load does not wait for the network";

    EXPECT_EQ(QuillonCommon::commonInfo.version, "1.0.0");
    EXPECT_EQ(QuillonCommon::commonInfo.installversion, "1.0.0");
    // The year has two digits and the hour no leading zero, while minutes and seconds are padded.
    // The same text is what gets stored.
    EXPECT_EQ(QuillonCommon::commonInfo.installtime, "24-03-05 9:05:03");
    EXPECT_EQ(QuillonCommon::commonInfo.installday, 20240305);
    EXPECT_EQ(services.prefs->GetString("QuillonInstallTime"), "24-03-05 9:05:03");
    EXPECT_EQ(services.prefs->GetInt("QuillonInstallDay"), 20240305);
    // Loading the core also loads these two components on the same host, which the test doesn't do
    // itself.
    EXPECT_TRUE(QuillonTimer::Instance()->load);
    EXPECT_TRUE(QuillonBigQ::Instance()->load);

    Restart();
    // Date, offset and version all change, so an install fact that was recomputed instead of read
    // from the store would show. Only version is expected to follow the running app.
    services.clock.Set(Utc(year{2024} / 4 / 20, hours{18}), 0);
    services.appInfo.version = "1.1.0";
    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(QuillonCommon::commonInfo.version, "1.1.0");
    EXPECT_EQ(QuillonCommon::commonInfo.installversion, "1.0.0");
    EXPECT_EQ(QuillonCommon::commonInfo.installtime, "24-03-05 9:05:03");
    EXPECT_EQ(QuillonCommon::commonInfo.installday, 20240305);
}

TEST_F(QuillonCommonTest, CountryIsLookedUpOnEveryStartUntilOneLookupSucceeds) {
    ASSERT_TRUE(LoadNow());
    ASSERT_EQ(services.web.Posts().size(), 1u);
    EXPECT_EQ(services.web.Posts()[0].url, "http://127.0.0.1:8650/getcountryinfo");
    EXPECT_TRUE(services.web.Posts()[0].fields.empty());
    // A failed lookup must leave no stored country, not even an empty one, since it has to be
    // asked for again on the next start.
    services.web.Complete(0, WebResult::ConnectionError, 0, "");
    runtime.Tick(0.1);
    EXPECT_FALSE(services.prefs->HasKey("QuillonCountry"));
    EXPECT_EQ(QuillonCommon::commonInfo.country, "");

    Restart();
    ASSERT_TRUE(LoadNow());
    ASSERT_EQ(services.web.Posts().size(), 2u);
    // A good reply is the status 1, an "&", and the country in Base64. The decoded text is what
    // gets stored and shown.
    services.web.Complete(1, WebResult::Success, 200, "1&" + Base64::Encode("KR"));
    runtime.Tick(0.1);
    EXPECT_EQ(services.prefs->GetString("QuillonCountry"), "KR");
    EXPECT_EQ(QuillonCommon::commonInfo.country, "KR");

    // With the caches emptied, the country can now come only from the store, and the number of
    // posts stays at two.
    Restart();
    ASSERT_TRUE(LoadNow());
    EXPECT_EQ(services.web.Posts().size(), 2u) << "no lookup once one has succeeded";
    EXPECT_EQ(QuillonCommon::commonInfo.country, "KR");
}

TEST_F(QuillonCommonTest, CountryRepliesAreReportedOnlyWhenTheirStatusIsKnown) {
    struct Case {
        WebResult result;
        long code;
        std::string body;
        // The outer optional says whether the callback runs at all, the inner one whether it is
        // given a country; {{0, std::nullopt}} is therefore a reported failure, not silence.
        std::optional<std::pair<int, std::optional<std::string>>> report;  // none: no report at all
        const char* logged;
    };
    // A status other than 1, an empty body or a failed request is reported as 0 without a country,
    // even if the body of a failed request would read well. A status that isn't a number, or a 1
    // whose country is missing or undecodable, is logged and the callback stays uncalled, so a
    // caller can't count on an answer.
    const Case cases[] = {
        {WebResult::Success, 200, "1&S1I=", {{1, "KR"}}, nullptr},
        {WebResult::Success, 200, "0", {{0, std::nullopt}}, nullptr},
        {WebResult::Success, 200, "", {{0, std::nullopt}}, nullptr},
        {WebResult::Success, 200, "2", {{0, std::nullopt}}, nullptr},  // an unknown status is a failure
        {WebResult::ProtocolError, 500, "1&S1I=", {{0, std::nullopt}}, nullptr},
        {WebResult::ConnectionError, 0, "", {{0, std::nullopt}}, nullptr},
        {WebResult::Success, 200, "1&K R", std::nullopt,
         "RequestCountryInfoWWW Error country is not Base64 K R"},
        {WebResult::Success, 200, "1", std::nullopt, "RequestCountryInfoWWW Error"},
        {WebResult::Success, 200, "ok&S1I=", std::nullopt, "RequestCountryInfoWWW Error"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        platform::testing::LogCapture log;
        int reports = 0;
        std::pair<int, std::optional<std::string>> got;
        common->RequestCountryInfo([&](int result, std::optional<std::string> country) {
            ++reports;
            got = {result, country};
        });
        // Posts pile up in the fake web over the loop, one per request, so the case index is also
        // the post index.
        services.web.Complete(i, c.result, c.code, c.body);
        runtime.Tick(0.1);
        EXPECT_EQ(reports, c.report ? 1 : 0) << c.body;
        if (c.report) {
            EXPECT_EQ(got, *c.report) << c.body;
        }
        if (c.logged) {
            EXPECT_NE(log.All().find(c.logged), std::string::npos) << log.All();
        }
    }
}

// The fields in order are user state, update flag, country and server time in milliseconds since
// 1970, split at "&".
TEST(QuillonInitCheckReply, ReadsTheServiceFields) {
    struct Case {
        const char* body;
        std::optional<QuillonInitCheckInfo> info;
        bool logsError;
    };
    const auto at = [](platform::UtcTime t) { return std::optional<platform::UtcTime>(t); };
    // Only state 1 reads the remaining fields; -1 and 3 leave them at their defaults even when the
    // reply carries them. The update flag is true for exactly "1", so "2" is false. A time that
    // isn't a number gives no time but keeps the rest, while one out of range rejects the reply.
    // 1700000000000 ms is 22:13:20 on 14 November 2023, and a fraction or trailing newline doesn't
    // change it.
    const Case cases[] = {
        {"1&1&KR&1700000000000",
         QuillonInitCheckInfo{1, true, at(Utc(year{2023} / 11 / 14, hours{22}, minutes{13}, seconds{20})),
                              "KR"},
         false},
        {"1&0&KR&abc", QuillonInitCheckInfo{1, false, std::nullopt, "KR"}, false},
        {"1&1&&", QuillonInitCheckInfo{1, true, std::nullopt, ""}, false},  // empty fields count
        {"1&2&JP&1700000000000.4\n",
         QuillonInitCheckInfo{1, false, at(Utc(year{2023} / 11 / 14, hours{22}, minutes{13}, seconds{20})),
                              "JP"},
         false},
        {"-1", QuillonInitCheckInfo{-1, false, std::nullopt, ""}, false},
        {"-1&1&KR&1700000000000", QuillonInitCheckInfo{-1, false, std::nullopt, ""}, false},
        {"3&1&KR&1", QuillonInitCheckInfo{3, false, std::nullopt, ""}, false},
        {"", std::nullopt, false},
        {"<html>busy</html>", std::nullopt, true},
        {"1&1&KR", std::nullopt, true},         // a missing field ends the reading
        {"1&1&KR&1e300", std::nullopt, true},   // no time a server could mean
        {"99999999999&1", std::nullopt, true},  // not a 32-bit state
    };
    for (const auto& c : cases) {
        platform::testing::LogCapture log;
        const auto info = QuillonCommon::ParseInitCheckReply(c.body);
        // Stops the test on a mismatch, because the comparisons below dereference both optionals.
        ASSERT_EQ(info.has_value(), c.info.has_value()) << c.body;
        if (info) {
            EXPECT_EQ(info->userState, c.info->userState) << c.body;
            EXPECT_EQ(info->needUpdate, c.info->needUpdate) << c.body;
            EXPECT_EQ(info->currentTime, c.info->currentTime) << c.body;
            EXPECT_EQ(info->country, c.info->country) << c.body;
        }
        // Checked in both directions: an empty body gives no info but must not be logged as an
        // error, unlike a malformed one.
        EXPECT_EQ(log.All().find("InitGameInfoWWW Error") != std::string::npos, c.logsError) << c.body;
    }
}

TEST_F(QuillonCommonTest, InitCheckReadsOnlyASuccessfulReply) {
    // A stored key keeps a random one from being made, so the posted userID can be compared
    // exactly.
    services.prefs->SetString("QuillonUserKey", "ABCDE_00032FBK5N_01234");
    services.appInfo.version = "2.3.4";
    struct Case {
        WebResult result;
        long code;
        const char* body;
        std::optional<int32_t> userState;
    };
    // Most failing cases carry a body that would parse by itself, which shows that the request's
    // result is judged before the body is read.
    const Case cases[] = {
        {WebResult::Success, 200, "1&1&KR&1700000000000", 1},
        {WebResult::ProtocolError, 500, "", std::nullopt},
        {WebResult::ProtocolError, 503, "1&0&KR&abc", std::nullopt},  // an HTTP error is no reply
        {WebResult::ProtocolError, 500, "-1", std::nullopt},          // and must not quit the game
        {WebResult::DataProcessingError, 200, "-1", std::nullopt},
        {WebResult::ConnectionError, 0, "1&0&KR&1", std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        platform::testing::LogCapture log;
        int reports = 0;
        std::optional<QuillonInitCheckInfo> got;
        common->RequestInitGameInfo([&](std::optional<QuillonInitCheckInfo> info) {
            ++reports;
            got = info;
        });
        ASSERT_EQ(services.web.Posts().size(), i + 1);
        const auto& post = services.web.Posts()[i];
        EXPECT_EQ(post.url, "http://127.0.0.1:8650/gameInitCheck");
        // The user key travels as Base64, while version and platform go as plain text.
        EXPECT_EQ(post.fields, (platform::FormFields{{"userID", Base64::Encode("ABCDE_00032FBK5N_01234")},
                                                     {"version", "2.3.4"},
                                                     {"platform", "and"}}));
        runtime.Tick(0.1);
        EXPECT_EQ(reports, 0) << "nothing before the reply";
        services.web.Complete(i, c.result, c.code, c.body,
                              c.result == WebResult::ConnectionError ? "refused" : "");
        runtime.Tick(0.1);
        // A failed request still calls back, once and with an empty optional, so a caller waiting
        // on the start-up check isn't left hanging.
        ASSERT_EQ(reports, 1) << c.body;
        EXPECT_EQ(got ? std::optional<int32_t>(got->userState) : std::nullopt, c.userState) << c.body;
        if (c.result == WebResult::ConnectionError) {
            EXPECT_NE(log.All().find("Network Error refused"), std::string::npos) << log.All();
        }
    }
}

TEST_F(QuillonCommonTest, PlayDayCountsWholeLocalDaysFromTheInstallDate) {
    struct Case {
        int32_t installday;
        platform::UtcTime localNow;
        int32_t days;
    };
    // 31 December to 1 March 2024 is 31 + 29 + 1 = 61 days, and the extra 8 hours are dropped.
    // Noon on the day before the install is minus half a day, which must come out as 0 and not
    // round down to -1. Month 13, day 45 is rejected before any counting.
    const Case cases[] = {
        {20240305, Utc(year{2024} / 3 / 5, hours{23}, minutes{59}, seconds{59}), 0},
        {20240305, Utc(year{2024} / 3 / 6), 1},
        {20231231, Utc(year{2024} / 3 / 1, hours{8}), 61},  // over a year end and a leap day
        {20240305, Utc(year{2024} / 3 / 4, hours{12}), 0},  // clock set back half a day
        {20241345, Utc(year{2024} / 3 / 6), 0},             // not a date: no days rather than nonsense
    };
    for (const auto& c : cases) {
        QuillonCommon::commonInfo.installday = c.installday;
        // The local wall clock is what counts, whatever the zone.
        services.clock.Set(c.localNow - hours{9}, 9 * 3600);
        EXPECT_EQ(common->GetPlayDay(), c.days) << c.installday;
    }
}

TEST_F(QuillonCommonTest, PlayDayLoadsTheInstallDayFirst) {
    // The fixture has emptied commonInfo and Load isn't called, so the day must be fetched from
    // the store by GetPlayDay itself: 1 to 5 March is 4 days.
    services.prefs->SetInt("QuillonInstallDay", 20240301);
    services.clock.Set(Utc(year{2024} / 3 / 5, hours{12}), 0);
    platform::testing::LogCapture log;
    EXPECT_EQ(common->GetPlayDay(), 4);
    EXPECT_NE(log.All().find("GetPlayDay 2024-03-01 00:00:00"), std::string::npos) << log.All();
}

// Scene settings win; what the scene leaves empty comes from the deployment settings.
TEST(QuillonCommonSettings, AddressComesFromTheSceneOrTheDeployment) {
    struct Case {
        nlohmann::json fields;
        bool deploymentTestMode;
        const char* address;
        const char* gameKey;
    };
    // Test mode counts when either the scene or the deployment turns it on. It adds "dev/" to the
    // deployment's address, but a devAddress from the scene is taken as it stands. An address
    // without a closing slash gets one, so that paths can be appended directly.
    const Case cases[] = {
        {nlohmann::json::object(), false, "http://127.0.0.1:8650/", "vexa-dev"},
        {{{"testMode", true}}, false, "http://127.0.0.1:8650/dev/", "vexa-dev"},
        {nlohmann::json::object(), true, "http://127.0.0.1:8650/dev/", "vexa-dev"},
        {{{"address", "https://games.example/api"}, {"gameKey", "vexa"}},
         false,
         "https://games.example/api/",
         "vexa"},
        {{{"testMode", true}, {"devAddress", "https://dev.example/"}},
         false,
         "https://dev.example/",
         "vexa-dev"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so settings and components from one case don't reach the next;
        // the runtime, declared later, is torn down first.
        testbed::Services services;
        services.deployment.Set("GameServiceTestMode", c.deploymentTestMode);
        engine::Runtime runtime;
        nlohmann::json component = c.fields;
        // The case's fields sit beside the type in the same object, as a scene file would give
        // them, so the values pass through the template parser and aren't set directly.
        component["type"] = "QuillonCommon";
        const nlohmann::json tree = {
            {"name", "GameServices"},
            {"components", nlohmann::json::array({{{"type", "QuillonEvent"}}, component})}};
        std::string error;
        const auto def = engine::TemplateLibrary::Parse(tree, "settings-test", &error);
        ASSERT_TRUE(def) << error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().Instantiate(*def, nullptr, "settings-test", &error))
            << error;

        auto* common = QuillonCommon::Instance();
        ASSERT_NE(common, nullptr);
        EXPECT_EQ(common->address, c.address) << c.fields.dump();
        EXPECT_EQ(common->gameKey, c.gameKey) << c.fields.dump();
        // The event component has no fields of its own in this tree, so its address and key must
        // be the ones resolved for QuillonCommon, slash and "dev/" included.
        EXPECT_EQ(QuillonEvent::Instance()->serverURL, c.address);
        EXPECT_EQ(QuillonEvent::Instance()->gameKey, c.gameKey);
    }
}

}  // namespace
