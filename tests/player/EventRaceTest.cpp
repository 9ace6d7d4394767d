// The race event on the fake clock: the first race, the join window, the opponents' draws and gains,
// the result and its prize, and stored races that cannot run.
#include <gtest/gtest.h>

#include <set>

#include "EventsFixture.hpp"
#include "support/LogCapture.hpp"

namespace {

using namespace std::chrono;

using playertest::EventsFixture;
using S = EventRaceState;

// Each pass of the loop is one finished game. After the third, the deadline alone drives the
// state: Start becomes Wait if the player does not join, and Wait becomes Start again, each with a
// new 86400 seconds counted from the tick that noticed the change.
TEST_F(EventsFixture, TheThirdGameOpensAOneDayJoinWindowThatFallsBackToWaiting) {
    Start();
    for (int game = 1; game <= 3; ++game) {
        users->AddScore(100);
        events->CheckEvent_Race();  // the return to the lobby
        EXPECT_EQ(users->GetEventRaceState(), game < 3 ? S::None : S::Start) << game;
    }
    EXPECT_EQ(users->GetEventRaceEventTime(), Now() + 86400);
    EXPECT_TRUE(Sent("Event:Race:Start"));

    services.clock.Advance(seconds(86401));
    Run(1);
    EXPECT_EQ(users->GetEventRaceState(), S::Wait) << "not joined in time";
    EXPECT_EQ(users->GetEventRaceEventTime(), Now() + 86400);
    services.clock.Advance(seconds(86401));
    Run(1);
    EXPECT_EQ(users->GetEventRaceState(), S::Start);
    // Comparing the whole list shows that each change was reported once and in order, and that the
    // first two games reported nothing.
    EXPECT_EQ(designEvents,
              (std::vector<std::string>{"Event:Race:Start", "Event:Race:Wait", "Event:Race:Start"}));
}

TEST_F(EventsFixture, JoiningDrawsFourFiguresAndNamesAndLeavesTheFifthToThePlayer) {
    for (size_t names : {6u, 3u}) {
        SCOPED_TRACE(names);
        nicknames.resize(names);  // the table may hold fewer names than the race asks for
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            services.prefs->DeleteAll();
            Start(seed);
            users->SetEventRace(S::Running);
            const auto& race = users->GetUserEventRaceData();
            ASSERT_EQ(race.HumanInfoDictionary.size(), 4u);
            // The set starts with the player's figure and the four opponents add theirs. A figure
            // drawn twice would leave fewer than five members, so equality with 0 to 4 proves that
            // all are different.
            std::set<int32_t> figures{race.MyCharacterNo};
            for (int32_t no = 1; no <= 4; ++no) {
                const EventRaceHumanInfo* info = users->GetEventRanceInfo(no);
                ASSERT_NE(info, nullptr);
                figures.insert(info->CharacterNo);
                EXPECT_EQ(info->LastCheckTime, Now());
                EXPECT_EQ(info->Score, 0);
                EXPECT_EQ(users->GetEventRaceCountryCode(no), "kr");
                // Opponent n takes entry n, so the first name goes unused. With three names,
                // opponents 1 and 2 are Bo and Cy, while 3 and 4 must get an empty name instead of
                // reading past the end.
                EXPECT_EQ(users->GetEventRaceName(no), static_cast<size_t>(no) < names ? nicknames[no] : "");
            }
            EXPECT_EQ(figures, (std::set<int32_t>{0, 1, 2, 3, 4}));
        }
    }
}

TEST_F(EventsFixture, OpponentsGainBySkillSpeedAndRaceTimeOnly) {
    EXPECT_EQ(EventManager::Points(0.3f, 0.1f, 3600), 108);
    EXPECT_EQ(EventManager::Points(-0.1f, 0.4f, 3600), 0) << "a negative speed draw gains nothing";
    EXPECT_EQ(EventManager::Points(0.5f, 1.0f, 5), 2) << "2.5 rounds to even";
    EXPECT_EQ(EventManager::Points(0.5f, 1.0f, 7), 4) << "3.5 rounds to even";

    struct Case {
        const char* what;
        EventRaceHumanType skill;
        EventRaceHumanSpeedType speed;
        int64_t since;     // seconds before now of the last gain
        int64_t overrun;   // seconds the race's deadline lies before now
        int32_t min, max;  // the gain, 0 for none
    };
    // Over an hour, 576 and 1584 mean 0.16 and 0.44 points a second. The last case keeps these
    // bounds although its last gain is 2595600 seconds back: 2592000 of them lie after the
    // deadline, which leaves 3600.
    const std::vector<Case> cases = {
        {"fast hacker, an hour", EventRaceHumanType::Hacker, EventRaceHumanSpeedType::Fast, 3600, 0, 576,
         1584},
        {"fast noob, an hour", EventRaceHumanType::Noob, EventRaceHumanSpeedType::Fast, 3600, 0, 0, 0},
        {"slow pro, a clock set back", EventRaceHumanType::Pro, EventRaceHumanSpeedType::Slow, -86400, 0, 0,
         0},
        {"fast hacker, an hour of race and a month after", EventRaceHumanType::Hacker,
         EventRaceHumanSpeedType::Fast, 3600 + 30 * 86400, 30 * 86400, 576, 1584},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.prefs->DeleteAll();
        Start(11);
        users->SetEventRace(S::Running);
        for (int trial = 0; trial < 100; ++trial) {
            auto& race = users->EditEventRaceData();
            race.EventTime = static_cast<int32_t>(Now() - c.overrun);
            for (auto& [no, info] : race.HumanInfoDictionary) {
                info = {};
                info.CharacterNo = no;
                info.LastCheckTime = static_cast<int32_t>(Now() - c.since);
            }
            race.HumanInfoDictionary[1].EventRaceHumanType = c.skill;
            race.HumanInfoDictionary[1].EventRaceHumanSpeedType = c.speed;
            race.HumanInfoDictionary[1].Score = 0;
            const int32_t before = race.HumanInfoDictionary[1].LastCheckTime;
            events->CheckEvent_Race();
            const EventRaceHumanInfo& after = *users->GetEventRanceInfo(1);
            // Without a gain the time of the last check must stay, so that short spans add up
            // until they are worth a point; moving it on would lose them.
            if (c.max == 0) {
                EXPECT_EQ(after.Score, 0);
                EXPECT_EQ(after.LastCheckTime, before) << "the time keeps counting";
            } else {
                EXPECT_GE(after.Score, c.min);
                EXPECT_LE(after.Score, c.max);
                // No overrun here is negative, so the minimum is the deadline itself: time after
                // it is neither paid nor left to be counted later.
                EXPECT_EQ(after.LastCheckTime, std::min<int64_t>(Now(), Now() - c.overrun));
            }
        }
    }
}

// A tie goes to the player, even at 0 to 0, and one point behind loses. A loser's ClaimPrize
// answers false and pays nothing; a winner's pays on the first call after the end.
TEST_F(EventsFixture, OnlyTheWinnerClaimsThePrizeAndOnlyOnce) {
    struct Case {
        const char* what;
        int32_t mine, best;  // the player's and the best opponent's scores
        bool winner;
    };
    for (const Case& c : {Case{"ahead", 900, 800, true}, Case{"tied", 800, 800, true},
                          Case{"behind", 799, 800, false}, Case{"nobody scored", 0, 0, true}}) {
        SCOPED_TRACE(c.what);
        services.prefs->DeleteAll();
        // The list outlives the scene, so without this the claims of earlier cases would be
        // counted again at the end of the loop.
        designEvents.clear();
        Start();
        users->SetEventRace(S::Running);
        users->SetEventRaceScore(0, c.mine);
        users->EditEventRaceData().HumanInfoDictionary[3].Score = c.best;
        EXPECT_FALSE(events->ClaimPrize(nullptr)) << "not before the end";
        // A deadline in the past lets a single tick end the race. The opponents were last checked
        // at the join, at this same clock time, so they have no seconds to gain from and the
        // scores stay as set.
        users->SetEventRaceEventTime(Now() - 1);
        Run(1);
        ASSERT_EQ(users->GetEventRaceState(), S::End);
        EXPECT_EQ(events->IsEventRaceWinner(), c.winner);
        EXPECT_EQ(users->GetEventRaceTopScore(), std::max(c.mine, c.best));
        EXPECT_TRUE(Sent(std::string("Event:RaceResult:") + (c.winner ? "Win" : "Lose")));
        const int32_t gold = users->GetGold();
        const int32_t bursts = users->GetItemCount(ItemType::Burst);
        EXPECT_EQ(events->ClaimPrize(nullptr), c.winner);
        EXPECT_FALSE(events->ClaimPrize(nullptr)) << "the second press";
        EXPECT_EQ(users->GetGold(), gold + (c.winner ? 500 : 0));
        EXPECT_EQ(users->GetItemCount(ItemType::Burst), bursts + (c.winner ? 2 : 0));
        EXPECT_EQ(std::count(designEvents.begin(), designEvents.end(), "Event:RaceResult:Claim"),
                  c.winner ? 1 : 0);
    }
}

// A race that is running or ended needs all four opponents; with fewer it becomes Wait, with a
// full waiting time from now. A waiting race has none to miss, so the last case must come through
// unchanged.
TEST_F(EventsFixture, AStoredRaceThatCannotRunEndsAsWaitAndSaysSoOnce) {
    struct Case {
        const char* what;
        S state;
        int opponents;
        bool damaged;
    };
    for (const Case& c :
         {Case{"running, two opponents", S::Running, 2, true}, Case{"ended, none", S::End, 0, true},
          Case{"running, all four", S::Running, 4, false}, Case{"waiting, none", S::Wait, 0, false}}) {
        SCOPED_TRACE(c.what);
        services.prefs->DeleteAll();
        Start();
        users->SetEventRace(S::Running);
        auto& race = users->EditEventRaceData();
        // Overwriting the state after a real join gives a proper race except for the opponents
        // removed below. The deadline an hour ahead keeps ordinary expiry from changing the state.
        race.EventRaceState = c.state;
        race.EventTime = Now() + 3600;
        while (static_cast<int>(race.HumanInfoDictionary.size()) > c.opponents)
            race.HumanInfoDictionary.erase(race.HumanInfoDictionary.begin());
        rt.reset();
        testbed::LogCapture logs(spdlog::level::warn);
        Start();
        EXPECT_EQ(users->GetEventRaceState(), c.damaged ? S::Wait : c.state);
        if (c.damaged) EXPECT_EQ(users->GetEventRaceEventTime(), Now() + vars->EventRaceWaitTime);
        EXPECT_EQ(logs.Contains("is damaged"), c.damaged);
        EXPECT_FALSE(events->ClaimPrize(nullptr));
        rt.reset();
        testbed::LogCapture again(spdlog::level::warn);
        Start();
        EXPECT_FALSE(again.Contains("is damaged")) << "mended in the store";
    }
}

// A phase whose deadline lies further away than its own length comes from a clock set back.
TEST_F(EventsFixture, AClockSetBackCannotLengthenARacePhase) {
    Start();
    users->SetEventRace(S::Running);
    // If the phase lasts L seconds and the join was at T, the deadline is T + L. At T - 86400 it
    // lies L + 86400 away, so it is cut to L from the new time, and the race goes on.
    services.clock.Advance(-hours(24));
    Run(1);
    EXPECT_EQ(users->GetEventRaceEventTime(), Now() + vars->EventRaceRunningTime);
    EXPECT_EQ(users->GetEventRaceState(), S::Running);
}

}  // namespace
