// The board rules of checked scores on both stores: verdicts in any order never lose a verified best,
// scores without proof stay out of the top, the queue hands an abandoned check to another verifier.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Config.hpp"
#include "ScoreCheck.hpp"
#include "TestStores.hpp"

using namespace vexa;

namespace {

const BoardId kBoard{"vexa-dev:daily:All:20261226", 0};
// Only has to be present: the tests pass their verdicts to Decide themselves, and no replay is
// played.
const std::string kReplay = "AAAA";

// Gives each test a store of the kind its parameter names, in a new directory, with checks
// switched on and a top of three rows.
class ScoreCheckRules : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexa-check-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so `pattern` holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_store = MakeTestStore(GetParam(), m_dir);
        // A skip here leaves out the test body but TearDown still runs, which is why m_dir is set
        // before the store is made.
        if (!m_store) GTEST_SKIP() << "this build has no " << GetParam() << " store";
        m_checks = m_store->Checks();
        ASSERT_NE(m_checks, nullptr);
        m_settings.Enabled = true;
        m_settings.TopRows = 3;
    }
    void TearDown() override {
        // The store goes before its directory, so that it no longer holds files there when they
        // are deleted.
        m_store.reset();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    // Builds new rules for each call from the current settings. A test can therefore change
    // m_settings midway, and whatever a later verdict needs must have been kept in the store.
    ScoreChecks Rules() { return ScoreChecks(m_settings, *m_store, *m_checks); }

    // Submits `score` with a replay and answers its check as the queue hands it out.
    Check Submit(const std::string& user, int64_t score, int64_t at) {
        EXPECT_TRUE(Rules().SubmitBest("vexa-dev", user, score, {kBoard}, &kReplay, at));
        const auto job = m_checks->NextCheck("test", "", 60000, 0);
        EXPECT_TRUE(job.has_value());
        // Closing the check at once makes sure the next Submit is handed its own check instead of
        // this one. The check can still be read by its id afterwards, and Decide needs that copy.
        m_checks->AckCheck(*job);
        return *m_checks->GetCheck(job->checkId);
    }

    // (score, state) of the player's row in the top list; (0, "") when not on it.
    std::pair<int64_t, std::string> Row(const std::string& user) {
        auto rows = m_store->Top(kBoard, 50, "vexa-dev");
        // Top alone does not give the state this method looks for; MarkRows puts it into each
        // row's profile.
        Rules().MarkRows(kBoard, rows);
        for (const auto& r : rows)
            if (r.userKey == user) {
                // The searched text is 14 characters long, so the state starts at `at` + 14 and
                // ends before the next quote. In {"ScoreCheck":"pending"} `at` is 1, the state
                // starts at 15, the quote is at 22, and 22 - 1 - 14 gives the 7 letters.
                const auto at = r.profileJson.find("\"ScoreCheck\":\"");
                return {r.score, r.profileJson.substr(at + 14, r.profileJson.find('"', at + 14) - at - 14)};
            }
        return {0, ""};
    }

    std::string m_dir;
    std::unique_ptr<Store> m_store;
    ScoreCheckStore* m_checks = nullptr;
    ScoreCheckSettings m_settings;
};

// Each player has a verified 100, then sends 500 and 900 before either is decided. The row must
// end at the highest score that was verified, whichever verdict came first. In "higher rejected
// first" 900 falls while 500 is still open, and 500 must take the row once it is verified.
TEST_P(ScoreCheckRules, VerdictsInAnyOrderKeepTheBestThatHeld) {
    struct Case {
        const char* name;
        bool firstOut, secondOut;  // rejected
        bool secondDecidedFirst;
        int64_t score;
    };
    const Case cases[] = {
        {"both verified", false, false, false, 900},
        {"higher rejected", false, true, false, 500},
        {"higher rejected first", false, true, true, 500},
        {"both rejected", true, true, false, 100},
        {"both rejected, higher first", true, true, true, 100},
        {"lower rejected", true, false, false, 900},
    };
    for (const bool show : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (show ? ", pending shown" : ", pending hidden"));
            m_settings.ShowPending = show;
            // All twelve runs share one board, so each needs a player of its own or it would
            // inherit the last run's best.
            const std::string user = std::string(c.name) + (show ? "+" : "-");
            const Check base = Submit(user, 100, 1000);
            Rules().Decide(base, CheckVerdict::Verified, "");
            const Check first = Submit(user, 500, 2000);
            const Check second = Submit(user, 900, 3000);
            // While both checks are open, the row is either the highest pending score or the last
            // verified one, depending on ShowPending.
            EXPECT_EQ(Row(user), (show ? std::pair<int64_t, std::string>{900, "pending"}
                                       : std::pair<int64_t, std::string>{100, "verified"}));
            const auto decide = [&](const Check& check, bool out) {
                Rules().Decide(check, out ? CheckVerdict::Rejected : CheckVerdict::Verified, "test");
            };
            if (c.secondDecidedFirst) {
                decide(second, c.secondOut);
                decide(first, c.firstOut);
            } else {
                decide(first, c.firstOut);
                decide(second, c.secondOut);
            }
            EXPECT_EQ(Row(user), (std::pair<int64_t, std::string>{c.score, "verified"}));
            // A verdict comes once: a check played twice changes nothing.
            decide(second, !c.secondOut);
            // The verdict just sent was the opposite of the first one. If it counted, "both
            // verified" would lose 900 and fall back to 500.
            EXPECT_EQ(Row(user).first, c.score);
        }
    }
}

TEST_P(ScoreCheckRules, UnprovenScoresStandBelowTheTopOnly) {
    // Fills the three top rows with 1000, 1001 and 1002 straight through the store, past the
    // rules. A score of 5000 would now enter the top, while 10 lands below it.
    for (int i = 0; i < 3; ++i) m_store->SubmitBest(kBoard, "top" + std::to_string(i), 1000 + i, i);
    // Without a replay: in the top refused, below it kept, unmarked.
    EXPECT_FALSE(Rules().SubmitBest("vexa-dev", "bare", 5000, {kBoard}, nullptr, 10));
    EXPECT_TRUE(Rules().SubmitBest("vexa-dev", "low", 10, {kBoard}, nullptr, 11));
    EXPECT_EQ(Row("bare").first, 0);
    EXPECT_EQ(Row("low"), (std::pair<int64_t, std::string>{10, "unverified"}));
    // A build nobody plays: held out of the top, the earlier verified best back; low, it stands.
    const Check earlier = Submit("builder", 20, 12);
    Rules().Decide(earlier, CheckVerdict::Verified, "");
    // 4000 would lead the board, so without a verified replay it gives way to the earlier 20.
    Rules().Decide(Submit("builder", 4000, 13), CheckVerdict::Unverified, "unknown build");
    EXPECT_EQ(Row("builder"), (std::pair<int64_t, std::string>{20, "verified"}));
    // 30 stays below the three top rows, so it may replace the verified 20 although its own state
    // is only "unverified".
    Rules().Decide(Submit("builder", 30, 14), CheckVerdict::Unverified, "unknown build");
    EXPECT_EQ(Row("builder"), (std::pair<int64_t, std::string>{30, "unverified"}));
}

// The third argument of NextCheck is how many milliseconds a taken check must have been idle
// before another verifier may have it. "dies" never acknowledges its check, so "other" gets
// nothing when asking with 60000 but gets the same check when asking with 10 after a wait of 20.
TEST_P(ScoreCheckRules, AnAbandonedCheckGoesToTheNextVerifierOnce) {
    ASSERT_TRUE(Rules().SubmitBest("vexa-dev", "p", 100, {kBoard}, &kReplay, 1));
    const auto taken = m_checks->NextCheck("dies", "", 60000, 0);
    ASSERT_TRUE(taken.has_value());
    EXPECT_FALSE(m_checks->NextCheck("other", "", 60000, 0).has_value());  // not idle long enough
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto again = m_checks->NextCheck("other", "", 10, 0);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->checkId, taken->checkId);
    // A verifier still at work touches its check, and nobody takes it from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // The check has been idle for 600 ms, more than the 500 asked for below, so only this touch
    // keeps "third" from getting it.
    m_checks->TouchCheck(*again, "other");
    EXPECT_FALSE(m_checks->NextCheck("third", "", 500, 0).has_value());
    m_checks->AckCheck(*again);
    EXPECT_EQ(m_checks->OpenChecks(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An acknowledged check does not come back, even with an idle limit that has already passed.
    EXPECT_FALSE(m_checks->NextCheck("third", "", 10, 0).has_value());
    // A check for another build waits for that build's verifiers only.
    ASSERT_TRUE(Rules().SubmitBest("vexa-dev", "p", 200, {kBoard}, &kReplay, 2));
    // After the forward only a verifier asking for "theirs" is handed the check. The long idle
    // limit rules out that "c" gets it merely because "a" left it lying.
    m_checks->ForwardCheck(*m_checks->NextCheck("a", "mine", 60000, 0), "theirs");
    EXPECT_FALSE(m_checks->NextCheck("b", "mine", 60000, 0).has_value());
    EXPECT_TRUE(m_checks->NextCheck("c", "theirs", 60000, 0).has_value());
}

TEST(ScoreCheckState, TheServersKeyJoinsEveryProfile) {
    EXPECT_EQ(ScoreChecks::WithState("", "pending"), R"({"ScoreCheck":"pending"})");
    EXPECT_EQ(ScoreChecks::WithState(R"({"UserName":"A","CountryCode":"KR"})", "verified"),
              R"({"UserName":"A","CountryCode":"KR","ScoreCheck":"verified"})");
    // The state is the part before the colon; an empty record counts as "unverified".
    EXPECT_EQ(ScoreChecks::StateOf("verified:ab"), "verified");
    EXPECT_EQ(ScoreChecks::StateOf("pending:ab"), "pending");
    EXPECT_EQ(ScoreChecks::StateOf(""), "unverified");
}

// Runs every TEST_P above once per name; SetUp skips those whose store this build cannot make.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreCheckRules, ::testing::Values("sqlite", "redis"));

}  // namespace

// The presence of the section is what switches the checks on; no key inside it says so.
TEST(ScoreCheckConfig, OffWithoutItsSectionAndRefusedWhenWrong) {
    nlohmann::json config = {{"games", {{"vexa-dev", {{"aesKey", std::string(32, 'k')}}}}}};
    EXPECT_FALSE(ParseConfig(config).ScoreCheck.Enabled);
    config["scoreCheck"] = {{"topRows", 10}, {"showPending", false}};
    const ServerConfig on = ParseConfig(config);
    EXPECT_TRUE(on.ScoreCheck.Enabled);
    EXPECT_EQ(on.ScoreCheck.TopRows, 10);
    EXPECT_FALSE(on.ScoreCheck.ShowPending);
    for (const char* bad : {R"({"cpuSeconds": 0})", R"({"topRows": -1})", R"({"claimIdleSeconds": 1})",
                            R"({"showPending": "yes"})", R"([])"}) {
        SCOPED_TRACE(bad);
        // Replaces the whole section, so each round holds just one flaw: a value out of range, a
        // wrong type, or a list where an object belongs.
        config["scoreCheck"] = nlohmann::json::parse(bad);
        try {
            ParseConfig(config);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The message has to name the section, so that whoever starts the server knows where
            // to look.
            EXPECT_NE(std::string(e.what()).find("scoreCheck"), std::string::npos) << e.what();
        }
    }
}
