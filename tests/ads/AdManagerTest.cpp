// The ad manager over the test ad kit: start-up answers, loading with back-off, interstitial pacing,
// the one answer each shown advert gives its caller, banner and medium rectangle wishes, revenue.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ads/AdManager.hpp"
#include "engine/Object.hpp"
#include "engine/Runtime.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

using platform::AdFormat;
using platform::TestAds;

namespace {

// One ad manager in a fresh runtime over the test kit. The kit belongs to services, which is
// declared before runtime and so outlives it. The ads pointer is owned by the scene and dangles
// once the runtime or its object is gone, so tests that rebuild either must assign it again.
struct AdManagerTest : ::testing::Test {
    static constexpr double kFrame = 0.05;
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime = std::make_unique<engine::Runtime>();
    AdManager* ads = nullptr;
    TestAds& kit = services.ads;
    std::vector<bool> consent;
    std::vector<AdRevenue> revenue;
    double now = 0;

    void SetUp() override {
        ads = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
        // The pacing test counts on this value: a 60 s interval makes the first wait 30 s.
        ads->m_interstitialTime = 60;
        AdManager::SetReporters(nullptr, [this](const AdRevenue& r) { revenue.push_back(r); });
    }
    void TearDown() override {
        // The revenue reporter captures this fixture and is set through a static call, so it is
        // cleared before the fixture goes away.
        AdManager::SetReporters(nullptr, nullptr);
        runtime.reset();
    }
    void Start() {
        ads->Initialize([this](bool tracking) { consent.push_back(tracking); });
        Run(kFrame);
    }
    void Run(double seconds) {
        // Adding 0.05 repeatedly gathers rounding error; the small slack keeps a sum that lands
        // just under the target from running one extra frame. Run(1.0) is meant to be 20 ticks.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            runtime->Tick(kFrame);
            now += kFrame;
        }
    }
    // Every callback value one show gave its caller.
    struct Answers {
        std::vector<bool> start, result;
    };
    // Both callbacks keep a reference to the caller's Answers, so it must live until the kit can
    // no longer answer this show.
    void ShowRewarded(Answers& a) {
        ads->ShowRewardVideo([&a](bool s) { a.start.push_back(s); }, [&a](bool r) { a.result.push_back(r); });
    }
};

TEST_F(AdManagerTest, StartHandsOnTheKitsConsentOnceWhateverTheKitDoes) {
    struct Case {
        const char* what;
        bool started, throws, tracking;
        // What the game must be told. A start that reports failure still hands on the kit's
        // tracking value, true here, while a throw yields false even though tracking is set to
        // true.
        bool consent;
        bool reported;  // "Load02 Error - " sent
    } cases[] = {
        {"started, player consents", true, false, true, true, false},
        {"started, no consent", true, false, false, false, false},
        {"the kit says it failed", false, false, true, true, false},
        {"the kit throws before answering", true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        consent.clear();
        // The log keeps growing over the cases, so the search below begins at the first line this
        // case wrote.
        const size_t firstLine = logs.Lines().size();
        ads = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
        kit.startResult = c.started;
        kit.startThrows = c.throws;
        kit.tracking = c.tracking;
        Start();
        Run(1);
        // Comparing with a one-element list checks the value and also that the callback ran
        // exactly once during the extra second.
        EXPECT_EQ(consent, std::vector<bool>{c.consent});
        bool reported = false;
        for (size_t i = firstLine; i < logs.Lines().size(); ++i)
            reported = reported || logs.Lines()[i].text == "Load02 Error - the kit would not start";
        EXPECT_EQ(reported, c.reported);
        // Removes this case's manager at once, so that it does not run beside the next one.
        engine::DestroyImmediate(&ads->gameObject());
    }
}

TEST_F(AdManagerTest, PacedInterstitialsWaitHalfAnIntervalFirstAndForcedOnesRestartTheClock) {
    kit.loadResult[AdFormat::Interstitial] = true;
    Start();
    ads->LoadComplete();
    std::vector<bool> answers;
    auto record = [&answers](bool shown) { answers.push_back(shown); };

    // With the one frame from Start this is at most 29.55 s, still short of half of 60.
    Run(29.5);
    ads->ShowInterstitial(record, true);
    // A refused show answers false straight away, without waiting for the kit.
    EXPECT_EQ(answers, std::vector<bool>{false}) << "not yet half an interval";
    EXPECT_EQ(kit.shows[AdFormat::Interstitial], 0);

    Run(1.0);  // just over 30 s of play time
    ads->ShowInterstitial(record, true);
    EXPECT_EQ(kit.shows[AdFormat::Interstitial], 1);
    // The clock restarts when the advert is shown, before it is closed; the caller's true arrives
    // with the close below.
    EXPECT_FLOAT_EQ(ads->CurrentInterstitialTime(), 0);
    kit.Close(AdFormat::Interstitial);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));

    // A forced one right after is shown (the next has loaded) and restarts the interval again.
    Run(2.0);
    // About 2 s of the full 60 s have passed, so the paced call is refused and adds the second
    // false; the forced call after it skips that check.
    ads->ShowInterstitial(record, true);
    EXPECT_EQ(kit.shows[AdFormat::Interstitial], 1) << "the interval has not passed";
    ads->ShowInterstitial(record, false);
    EXPECT_EQ(kit.shows[AdFormat::Interstitial], 2);
    EXPECT_FLOAT_EQ(ads->CurrentInterstitialTime(), 0);
    kit.Close(AdFormat::Interstitial);
    kit.Close(AdFormat::Interstitial);  // a second close notification answers nobody
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, true}));
}

TEST_F(AdManagerTest, EveryShownAdvertAnswersItsCallerExactlyOnce) {
    struct Case {
        const char* what;
        bool ready;
        TestAds::PlayOut playOut;
        bool failDisplay;
        // The expected callback values. When no advert is ready the start callback gets false and
        // the result callback is not called at all; a display failure gives start true and then
        // result false.
        std::vector<bool> start, result;
    } cases[] = {
        {"none ready", false, TestAds::PlayOut::RewardThenClose, false, {false}, {}},
        {"closed before the reward", true, TestAds::PlayOut::CloseBeforeReward, false, {true}, {false}},
        {"reward, then closed", true, TestAds::PlayOut::RewardThenClose, false, {true}, {true}},
        {"failed to display", true, TestAds::PlayOut::RewardThenClose, true, {true}, {false}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case skips this, so it runs with no rewarded advert loaded.
        if (c.ready) kit.FinishLoad(AdFormat::Rewarded, true);
        kit.playOut = c.playOut;
        kit.failDisplay[AdFormat::Rewarded] = c.failDisplay;
        Answers a;
        ShowRewarded(a);
        // Late notifications from the kit reach no one.
        kit.Reward();
        kit.Close(AdFormat::Rewarded);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.result, c.result);
        // A show uses up the loaded advert even when displaying it failed, so the next case has to
        // load its own.
        EXPECT_FALSE(ads->IsRewardedAdReady());
    }

    // An interstitial that fails to display answers false, and nothing later answers again.
    kit.FinishLoad(AdFormat::Interstitial, true);
    kit.failDisplay[AdFormat::Interstitial] = true;
    std::vector<bool> answers;
    ads->ShowInterstitial([&answers](bool shown) { answers.push_back(shown); }, false);
    kit.Close(AdFormat::Interstitial);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(AdManagerTest, FailedLoadsRetryAfterDoublingDelaysUpToTheirCapAndASuccessResets) {
    struct Case {
        AdFormat format;
        // The last two delays are equal to show the cap holding: 32 s for interstitials, 64 s for
        // rewarded adverts.
        std::vector<double> delays;  // between one load and the next
    } cases[] = {
        {AdFormat::Interstitial, {2, 4, 8, 16, 32, 32}},
        {AdFormat::Rewarded, {2, 4, 8, 16, 32, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::AdFormatName(c.format));
        // The old runtime is destroyed before the new one is built, so the two do not overlap, and
        // the manager starts again with its shortest delay.
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        ads = engine::GameObject::Create("Ads")->AddComponent<AdManager>();
        kit.loads.clear();
        kit.loadResult[c.format] = false;
        Start();
        // The first load was made inside Start, so time is counted from there.
        now = 0;
        std::vector<double> loadTimes{now};
        for (size_t i = 0; i < c.delays.size(); ++i) {
            // The longest list adds up to 190 s; the 400 s limit ends the loop if a reload does
            // not come, and the test then fails on the delay instead of hanging.
            const int before = kit.loads[c.format];
            while (kit.loads[c.format] == before && now < 400) Run(kFrame);
            loadTimes.push_back(now);
        }
        for (size_t i = 0; i < c.delays.size(); ++i)
            EXPECT_NEAR(loadTimes[i + 1] - loadTimes[i], c.delays[i], 0.11) << "reload " << i + 1;

        // One success, then a failure: back to 2 s.
        kit.FinishLoad(c.format, true);
        kit.FinishLoad(c.format, false);
        // The failure just reported must be followed by a reload after 2 s: none by 1.9 s, exactly
        // one by 2.1 s.
        const int before = kit.loads[c.format];
        Run(1.9);
        EXPECT_EQ(kit.loads[c.format], before);
        Run(0.2);
        EXPECT_EQ(kit.loads[c.format], before + 1);
        // Ends the automatic failures for this format, so the next case has just its own format
        // failing.
        kit.loadResult[c.format] = std::nullopt;
    }
}

TEST_F(AdManagerTest, BannerAndMediumRectangleWishesMadeBeforeTheirLoadApplyOnIt) {
    Start();
    // The manager wants the banner from the start; nothing is shown until it loads.
    EXPECT_FALSE(kit.visible[AdFormat::Banner]);
    // IsShowBanner tells what is on screen, not what is wanted: it is false here although the wish
    // is already set.
    EXPECT_FALSE(ads->IsShowBanner());
    kit.FinishLoad(AdFormat::Banner, true);
    EXPECT_TRUE(kit.visible[AdFormat::Banner]);
    EXPECT_TRUE(ads->IsShowBanner());
    ads->ShowBanner(false);
    EXPECT_FALSE(kit.visible[AdFormat::Banner]);
    kit.Refresh(AdFormat::Banner);  // an unwanted banner stays hidden through its refresh
    EXPECT_FALSE(kit.visible[AdFormat::Banner]);

    // The game-end screen asks for the rectangle before it has loaded.
    ads->ShowMREC(true);
    EXPECT_FALSE(kit.visible[AdFormat::MRec]);
    kit.FinishLoad(AdFormat::MRec, true);
    EXPECT_TRUE(kit.visible[AdFormat::MRec]);
    // Auto-refresh follows the wish: on when the rectangle appears, off again when it is hidden.
    EXPECT_TRUE(kit.autoRefresh[AdFormat::MRec]);
    EXPECT_TRUE(ads->IsShowMREC());
    ads->ShowMREC(false);
    EXPECT_FALSE(kit.autoRefresh[AdFormat::MRec]);
    kit.Refresh(AdFormat::MRec);  // loaded while no longer wanted: stays hidden
    EXPECT_FALSE(kit.visible[AdFormat::MRec]);
}

TEST_F(AdManagerTest, AnInterstitialsRevenueCountsOncePerImpression) {
    kit.loadResult[AdFormat::Interstitial] = true;
    Start();
    for (int impression = 0; impression < 2; ++impression) {
        ads->ShowInterstitial(nullptr, false);
        // Two clicks in each of two impressions must give two revenue records, not four; the close
        // ends one impression so that the next can count again.
        kit.Click(AdFormat::Interstitial);
        kit.Click(AdFormat::Interstitial);
        kit.Close(AdFormat::Interstitial);
    }
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(revenue.size(), 2u);
    EXPECT_EQ(revenue[0].adType, "Interstitial");
    EXPECT_EQ(revenue[0].currency, "USD");
    EXPECT_DOUBLE_EQ(revenue[0].revenue, kit.revenue);

    // The rewarded advert's revenue comes through the kit's revenue notification.
    kit.FinishLoad(AdFormat::Rewarded, true);
    kit.playOut = TestAds::PlayOut::RewardThenClose;
    Answers a;
    ShowRewarded(a);
    ASSERT_EQ(revenue.size(), 3u);
    EXPECT_EQ(revenue[2].adType, "Reward");
}

}  // namespace
