// Analytics and attribution over the test kits: which remote values reach the player record, which
// design events reach the kit, and that a kit whose start throws neither stalls start-up nor sends.
#include <gtest/gtest.h>

#include "ads/Analytics.hpp"
#include "ads/AttributionObjectScript.hpp"
#include "player/PlayerFixture.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonEvent.hpp"
#include "services/QuillonRequest.hpp"
#include "support/LogCapture.hpp"

namespace {

using platform::AdAction;
using platform::AdEventFormat;

struct AnalyticsFixture : playertest::PlayerFixture {
    testbed::LogCapture logs;
    Analytics* analytics = nullptr;
    AttributionObjectScript* attribution = nullptr;
    QuillonEvent* events = nullptr;
    int finished = 0;

    // The game's managers on a fresh runtime, then the kits started as start-up starts them.
    void Start(bool startKits = true) {
        Launch();
        auto* object = engine::GameObject::Create("Measurement");
        analytics = object->AddComponent<Analytics>();
        attribution = object->AddComponent<AttributionObjectScript>();
        events = object->AddComponent<QuillonEvent>();
        events->SetInfo("http://svc/", "vexa-dev");
        finished = 0;
        if (startKits) analytics->Initialize(false, [this] { ++finished; });
    }
    // Reads the remote configuration as start-up does; true when it finished in the time it may take.
    bool LoadConfig(bool first) {
        bool done = false;
        analytics->LoadUserGAConfig(first, [&] { done = true; });
        Tick(7.0);
        return done;
    }
    std::vector<std::string> LogLinesSent() const {
        std::vector<std::string> lines;
        for (const auto& post : services.web.Posts())
            if (post.url == "http://svc/sendLog")
                lines.push_back(*QuillonRequest::FromB64(*post.Field("data")));
        return lines;
    }
};

TEST_F(AnalyticsFixture, RemoteValuesAreAppliedOnlyWhenTheyReadAsTheGameWritesThem) {
    struct Case {
        const char* abTest;
        Mode mode;
        const char* fruitRefill;
        int32_t refillCount;  // the scene's 30 when the text does not parse
        const char* inAppReview;
        bool review;  // the scene's true when the text does not parse
    };
    for (const Case& c :
         {Case{"c", Mode::A, "12x", 30, "yes", true}, Case{"C", Mode::C, "12", 12, "False", false},
          Case{"B", Mode::B, " 12", 30, "false", false}, Case{"D", Mode::D, "-3", -3, "", true},
          Case{"E", Mode::A, "", 30, "TRUE", true}, Case{"B ", Mode::A, "12.0", 30, "0", true}}) {
        services.analytics.remoteReady = true;
        services.analytics.remoteValues = {
            {"ABTest", c.abTest}, {"FruitRefill", c.fruitRefill}, {"InAppReview", c.inAppReview}};
        Start();
        ASSERT_TRUE(LoadConfig(true)) << c.abTest;
        EXPECT_EQ(users->GetMode(), c.mode) << '"' << c.abTest << '"';
        EXPECT_EQ(users->GetFruitRefillCount(), c.refillCount) << '"' << c.fruitRefill << '"';
        EXPECT_EQ(users->GetInAppReview(), c.review) << '"' << c.inAppReview << '"';
        EXPECT_TRUE(users->GetGameEndReview()) << "absent: the scene's value";
    }
}

TEST_F(AnalyticsFixture, TheGroupOfTheFirstRunStaysOnLaterRunsAndNotReadyAppliesNothing) {
    services.analytics.remoteReady = true;
    services.analytics.remoteValues = {{"ABTest", "C"}, {"FruitRefill", "40"}};
    Start();
    ASSERT_TRUE(LoadConfig(true));
    EXPECT_EQ(users->GetMode(), Mode::C);

    services.analytics.remoteValues = {{"ABTest", "B"}, {"FruitRefill", "41"}};
    Start();
    ASSERT_TRUE(LoadConfig(false));
    EXPECT_EQ(users->GetMode(), Mode::C);
    EXPECT_EQ(users->GetFruitRefillCount(), 41);

    // Never ready: six checks a second apart, then nothing applied, and start-up goes on.
    services.analytics.remoteReady = false;
    services.analytics.remoteValues = {{"ABTest", "D"}, {"FruitRefill", "42"}};
    services.analytics.readinessChecks = 0;
    Start();
    ASSERT_TRUE(LoadConfig(true));
    EXPECT_EQ(services.analytics.readinessChecks, 6);
    EXPECT_EQ(users->GetMode(), Mode::C);
    EXPECT_EQ(users->GetFruitRefillCount(), 30);  // the record's reset to the scene's value stands
}

TEST_F(AnalyticsFixture, DesignEventsGoOutOnlyOnceStartedAndWhileSendLogIsOnAdEventsAlways) {
    Start(false);
    analytics->LogDesignEvent("Before:Start");  // dropped, not kept for later
    analytics->Initialize(false, [this] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(analytics->iniGA);
    analytics->LogDesignEvent("StageProgress:Start");
    analytics->LogDesignEvent("Revive", 3.0f);
    users->SetSendLog(false);
    analytics->LogDesignEvent("StageProgress:End");
    analytics->LogDesignEvent("Revive", 2.0f);
    analytics->LogAdEvent(AdAction::Show, AdEventFormat::RewardedVideo, "house", "unit-rv");
    analytics->LogAdRevenue({"house", "house", "unit-rv", "Reward", "revive", 0.01});
    users->SetSendLog(true);
    analytics->LogDesignEvent(Analytics::ScoreEventName(149));

    EXPECT_EQ(services.analytics.DesignNames(),
              (std::vector<std::string>{"StageProgress:Start", "Revive", "Score:2"}));
    const auto& calls = services.analytics.calls;
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, "start");
    EXPECT_EQ(calls[0].name, QuillonCommon::GetUserIndex());
    EXPECT_EQ(calls[2].value, 3.0f);
    EXPECT_EQ(calls[3].kind, "ad");
    EXPECT_EQ(calls[3].name, "Show:RewardedVideo");
    EXPECT_EQ(calls[3].placement, "unit-rv");
    EXPECT_EQ(calls[4].kind, "revenue");
    // Revenue is attributed too, to the player's user key under the deployment's developer key.
    ASSERT_TRUE(services.attribution.started);
    EXPECT_EQ(services.attribution.devKey, services.deployment.GetString("AttributionDevKey"));
    EXPECT_EQ(services.attribution.customerUserId, QuillonCommon::GetUserIndex());
    ASSERT_EQ(services.attribution.revenues.size(), 1u);
    EXPECT_EQ(services.attribution.revenues[0].placement, "revive");
}

TEST_F(AnalyticsFixture, TheFinalScoreIsSentInBandsOfFifty) {
    struct Case {
        int64_t score;
        const char* name;
    };
    for (const Case& c : {Case{0, "Score:0"}, Case{49, "Score:0"}, Case{50, "Score:1"}, Case{149, "Score:2"},
                          Case{150, "Score:3"}, Case{100'000, "Score:2000"}})
        EXPECT_EQ(Analytics::ScoreEventName(c.score), c.name) << c.score;
}

TEST_F(AnalyticsFixture, AKitWhoseStartThrowsIsReportedAndStartUpGoesOn) {
    struct Case {
        const char* kit;
        bool analyticsThrows;
        bool designEventsSent;  // the analytics kit had started before the throw
    };
    for (const Case& c : {Case{"analytics", true, false}, Case{"attribution", false, true}}) {
        services.web = {};
        services.analytics = {};
        services.attribution = {};
        (c.analyticsThrows ? services.analytics.startError : services.attribution.startError) =
            "kit is broken";
        Start();
        EXPECT_EQ(finished, 1) << c.kit << ": start-up would wait for ever";
        EXPECT_EQ(LogLinesSent().size(), 1u) << c.kit;
        if (!LogLinesSent().empty())
            EXPECT_NE(LogLinesSent()[0].find("\tLoad03 Error - kit is broken\t"), std::string::npos) << c.kit;
        EXPECT_EQ(analytics->iniGA, c.designEventsSent) << c.kit;
        analytics->LogDesignEvent("GameStartType:New");
        EXPECT_EQ(services.analytics.DesignNames().size(), c.designEventsSent ? 1u : 0u) << c.kit;
        // Nothing is attributed by a kit that did not start.
        analytics->LogAdRevenue({"house", "house", "unit-i", "Interstitial", "pause", 0.02});
        EXPECT_TRUE(services.attribution.revenues.empty()) << c.kit;
        EXPECT_EQ(services.analytics.Count("revenue"), 1u) << c.kit;
    }
}

}  // namespace
