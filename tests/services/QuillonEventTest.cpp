// The retention ping and the log lines, against the fake web.
#include "services/QuillonEvent.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "services/Base64.hpp"
#include "services/QuillonCommon.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace std::chrono;
using platform::WebResult;

// Stored raw in the preferences. The expected form fields hold it Base64-encoded, and the log line
// appends "_aos" to it before encoding.
constexpr const char* kUser = "ABCDE_00032FBK5N_01234";

struct QuillonEventTest : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    QuillonEvent* event = nullptr;

    QuillonEventTest() {
        // The user key is shared by the whole process and would outlive one test, so it is emptied
        // before the key this fixture stores is put in place.
        QuillonCommon::userKey.clear();
        services.prefs->SetString("QuillonUserKey", kUser);
        services.appInfo.version = "1.4.2";
        services.appInfo.installerName = "com.android.vending";
        // 20:00 UTC on 5 March is already 6 March at UTC+9; the ping counts UTC days.
        services.clock.Set(platform::UtcTime{sys_days{year{2024} / 3 / 5} + hours{20}}, 9 * 3600);
        // Added only after the preferences, app info and clock are set, so whatever the component
        // reads from them at creation is already there.
        event = engine::GameObject::Create("GameServices")->AddComponent<QuillonEvent>();
        event->SetInfo("http://svc.example/", "vexa");
    }

    size_t PostCount() const { return services.web.Posts().size(); }

    // Fails every request in progress, a frame at a time, until none is left; answers how many failed.
    int FailAll() {
        // Each pass fails what is pending and then runs a frame. With a trigger that tries four
        // times, four passes fail one request each and the fifth finds none and returns 4. Retries
        // that never stopped would keep this loop going for ever.
        int failed = 0;
        for (;;) {
            bool any = false;
            while (services.web.CompleteNext(WebResult::ConnectionError, 0, "")) {
                any = true;
                ++failed;
            }
            if (!any) return failed;
            // The frame lets the component handle the failure and post its next try before the
            // following pass looks for it.
            runtime.Tick(0.1);
        }
    }

    // Neither a frame nor clock time passes between the two calls, so a test that needs a later
    // day has to advance the clock first.
    void ReturnFromBackground() {
        runtime.SetApplicationPaused(true);
        runtime.SetApplicationPaused(false);
    }
};

TEST_F(QuillonEventTest, DailyPingIsSentUntilTheServiceAcceptsTodays) {
    event->SetDailyRetention(0);
    ASSERT_EQ(PostCount(), 1u);
    const auto& post = services.web.Posts()[0];
    EXPECT_EQ(post.url, "http://svc.example/sendRetentionDaily");
    EXPECT_EQ(post.fields, (platform::FormFields{{"gameName", Base64::Encode("vexa")},
                                                 {"userKey", Base64::Encode(kUser)},
                                                 {"platform", "and"},
                                                 {"version", "1.4.2"}}));
    services.web.Complete(0, WebResult::Success, 200, "");
    runtime.Tick(0.1);
    // The day is stored as year, month and day digits: 2024, 03 and 05 give 20240305. The local
    // date at UTC+9 would have given 20240306.
    EXPECT_EQ(services.prefs->GetInt("QuillonEventGameRunDay"), 20240305);

    event->SetDailyRetention(0);  // a second start the same UTC day
    // Without this the return from the background would send nothing merely because start-up is
    // unfinished, and the check below would prove nothing about the stored day.
    event->SetComplete();
    ReturnFromBackground();
    EXPECT_EQ(PostCount(), 1u);

    // 20:00 plus four hours is exactly 00:00 UTC on 6 March, the first moment of the new day.
    services.clock.Advance(hours{4});  // past midnight UTC, the game still open
    ReturnFromBackground();
    ASSERT_EQ(PostCount(), 2u);
    services.web.Complete(1, WebResult::Success, 200, "");
    runtime.Tick(0.1);
    EXPECT_EQ(services.prefs->GetInt("QuillonEventGameRunDay"), 20240306);
}

TEST_F(QuillonEventTest, OneTriggerTriesAtMostFourTimesThenWaitsForTheNext) {
    struct Case {
        int count;
        int attempts;
    };
    // The argument counts the tries already used, up to three: 0 leaves tries 0, 1, 2 and 3, which
    // is four, while 3 leaves a single one.
    for (const Case c : {Case{0, 4}, Case{2, 2}, Case{3, 1}}) {
        const size_t before = PostCount();
        event->SetDailyRetention(c.count);
        EXPECT_EQ(FailAll(), c.attempts) << c.count;
        EXPECT_EQ(PostCount() - before, static_cast<size_t>(c.attempts));
    }
    // HTTP errors are failures too: only success counts.
    event->SetDailyRetention(3);
    // Count 3 is the last try, so this failure leaves no retry behind to disturb the counts below.
    // The body "1" must not make up for the status 500.
    services.web.CompleteNext(WebResult::ProtocolError, 500, "1");
    runtime.Tick(0.1);
    // The day is written on success alone, so after these failures the next trigger still finds
    // today's ping unsent.
    EXPECT_FALSE(services.prefs->HasKey("QuillonEventGameRunDay"));

    const size_t before = PostCount();
    ReturnFromBackground();
    EXPECT_EQ(PostCount(), before) << "no ping from the background before start-up has finished";
    event->SetComplete();
    ReturnFromBackground();
    EXPECT_EQ(PostCount(), before + 1);
}

TEST_F(QuillonEventTest, LogLinesCarryKeyTextAndVersionAndComeOnlyFromStoreInstalls) {
    struct Case {
        const char* platform;
        const char* installer;
        bool sent;
    };
    const Case cases[] = {
        {"Android", "com.android.vending", true},
        {"Android", "com.google.android.packageinstaller", true},
        {"Android", "org.fdroid.fdroid", false},
        {"Android", "", false},
        // The desktop has no store installer to ask: every install reports.
        {"Linux", "", true},
        {"Linux", "org.fdroid.fdroid", true},
    };
    // One component serves all the cases while the platform and installer change under it, so both
    // have to be looked up for each log line and not remembered from the first.
    for (const auto& c : cases) {
        services.appInfo.platform = c.platform;
        services.appInfo.installerName = c.installer;
        const size_t before = PostCount();
        event->SendLog("Load01 Error - boom");
        // This has to stop the test on a mismatch, because with nothing sent the last post read
        // below would belong to an earlier case.
        ASSERT_EQ(PostCount() - before, c.sent ? 1u : 0u) << c.installer;
        if (!c.sent) continue;
        const auto& post = services.web.Posts().back();
        EXPECT_EQ(post.url, "http://svc.example/sendLog");
        // The log carries its own fixed game name, not the "vexa" given to SetInfo. Key, text and
        // version are joined by tabs and encoded as one value, and "_aos" is expected for the
        // Linux cases too.
        EXPECT_EQ(post.fields,
                  (platform::FormFields{
                      {"gameName", Base64::Encode("Vexa Dorrin Dorrin")},
                      {"data", Base64::Encode(std::string(kUser) + "_aos\tLoad01 Error - boom\t1.4.2")}}));
        services.web.CompleteNext(WebResult::ConnectionError, 0, "");
        runtime.Tick(0.1);
        EXPECT_EQ(PostCount() - before, 1u) << "a lost log line is not sent again";
    }

    // A sideloaded build still pings.
    services.appInfo.platform = "Android";
    services.appInfo.installerName = "org.fdroid.fdroid";
    event->SetDailyRetention(0);
    // The last post before this ping was a log line, so a ping held back by the installer rule
    // would show up here as the wrong address.
    EXPECT_EQ(services.web.Posts().back().url, "http://svc.example/sendRetentionDaily");
}

TEST_F(QuillonEventTest, AdRevenueIsReportedAndAFailedReportRepeatedWhileTheCountIsTwoOrLess) {
    event->SetAdRevenue("0.0012", "house", "unit-1", "GameEnd", 0);
    ASSERT_EQ(PostCount(), 1u);
    EXPECT_EQ(services.web.Posts()[0].url, "http://svc.example/sendAdRevenueInfo");
    // Platform goes out as plain text while the other values are encoded, and unlike the ping this
    // form has no version field.
    EXPECT_EQ(services.web.Posts()[0].fields,
              (platform::FormFields{{"gameName", Base64::Encode("vexa")},
                                    {"userKey", Base64::Encode(kUser)},
                                    {"platform", "and"},
                                    {"revenue", Base64::Encode("0.0012")},
                                    {"networkName", Base64::Encode("house")},
                                    {"adUnitIdentifier", Base64::Encode("unit-1")},
                                    {"placement", Base64::Encode("GameEnd")}}));
    services.web.Complete(0, WebResult::Success, 200, "");
    runtime.Tick(0.1);
    EXPECT_EQ(PostCount(), 1u) << "an accepted report is not repeated";

    struct Case {
        int count;
        int attempts;
    };
    for (const Case& c : {Case{0, 4}, Case{2, 2}, Case{3, 1}}) {
        const size_t before = PostCount();
        event->SetAdRevenue("0.5", "house", "unit-2", "Revive", c.count);
        EXPECT_EQ(FailAll(), c.attempts) << c.count;
        // A retry must repeat the same report. Index "before" is the first post of this case and
        // the last one is its final try; with count 3 they are the same post.
        EXPECT_EQ(services.web.Posts()[before].fields, services.web.Posts().back().fields);
    }
}

TEST_F(QuillonEventTest, NothingIsSentWithoutAnAddress) {
    // Replaces the address set by the fixture and keeps the game name. The installer is still the
    // store, so the log line is held back by the empty address and not by the installer rule.
    event->SetInfo("", "vexa");
    event->SetDailyRetention(0);
    event->SendLog("Load04 Error - x");
    event->SetAdRevenue("0.0012", "house", "unit-1", "GameEnd", 0);
    EXPECT_EQ(PostCount(), 0u);
}

}  // namespace
