// The clock-driven rules, with the device clock moved by hand and game time stepped frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerFixture.hpp"

namespace {

using playertest::PlayerFixture;
using playertest::Utc;
using Type = UserScheduleManager::SchedulerType;
using namespace std::chrono;

// What one scheduler told its subscribers.
struct Listener {
    // Both lists keep arrival order, so a test can check the first entry, the last one or the
    // whole sequence.
    std::vector<std::string> texts;
    std::vector<bool> active;
    // Both callbacks capture this, so the Listener has to stay at the same address for as long as
    // the schedule may call it.
    void Attach(UserScheduleManager* s, Type t) {
        s->Regist(t, UserScheduleManager::TimerText([this](const std::string& x) { texts.push_back(x); }));
        s->Regist(t, UserScheduleManager::TimerActivator([this](bool a) { active.push_back(a); }));
    }
};

// The pair of units changes at exactly 86400 and 3600 seconds, and whatever is below the smaller
// unit is cut, not rounded: 90061 is 1 day, 1 hour, 1 minute and 1 second and reads 1d 01h.
// Negative input reads as zero. 2^40 seconds does not fit in 32 bits; it is 12725829 days with
// 2176 seconds left over, hence 00h.
TEST(RemainTimeText, FormatsDaysHoursOrMinutes) {
    struct Case {
        int64_t remain;
        const char* text;
    };
    for (const Case& c :
         {Case{86400, "1d 00h"}, Case{86399, "23h 59m"}, Case{3600, "1h 00m"}, Case{3599, "59m 59s"},
          Case{90061, "1d 01h"}, Case{3725, "1h 02m"}, Case{59, "0m 59s"}, Case{0, "0m 00s"},
          Case{259200, "3d 00h"}, Case{-5, "0m 00s"}, Case{int64_t{1} << 40, "12725829d 00h"}})
        EXPECT_EQ(UserScheduleManager::GetRemainTimeText(c.remain), c.text) << c.remain;
    EXPECT_EQ(UserScheduleManager::GetHeartTimeText(600), "10:00");
    EXPECT_EQ(UserScheduleManager::GetHeartTimeText(59), "00:59");
}

// Hearts spent, the game closed for a while, then started again.
TEST_F(PlayerFixture, HeartsRefilledWhileClosedAreAddedOnTheFirstTick) {
    struct Case {
        const char* what;
        int32_t missing;
        int seconds;
        int32_t hearts;
        bool running;
        const char* text;  // the first countdown after start, if any
    };
    // A period is 600 seconds and 5 hearts is full. 1000 seconds holds one whole period, so 3
    // hearts become 4 and the other 400 seconds are dropped: the countdown reads 10:00, not 03:20.
    // In 599 seconds no period is complete, so the old start time stands and one second is left.
    const std::vector<Case> cases = {
        {"one missing, 1000 s", 1, 1000, 5, false, nullptr},
        {"two missing, 1000 s", 2, 1000, 4, true, "10:00"},
        {"two missing, 1300 s", 2, 1300, 5, false, nullptr},
        {"three missing, 599 s", 3, 599, 2, true, "00:01"},
        {"one missing, a year", 1, 365 * 86400, 5, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to begin as a new player, without the hearts and start time stored by the
        // case before.
        services.prefs->DeleteAll();
        Launch();
        users->SetHeart(5 - c.missing);
        const int32_t spentAt = Now();
        rt.reset();
        // The clock jumps with no frames run, so the refill has to be worked out from the stored
        // start time.
        services.clock.Advance(seconds(c.seconds));

        // Load completion is held back until Complete(), which leaves room to attach the listener
        // before the first tick.
        Launch(false);
        Listener heart;
        heart.Attach(schedule, Type::HeartRefill);
        Complete();
        EXPECT_EQ(users->GetHeart(), c.hearts);
        EXPECT_EQ(schedule->GetScheduler(Type::HeartRefill)->IsRunning(), c.running);
        // This has to stop the test on failure, because back() on an empty vector is undefined.
        ASSERT_FALSE(heart.active.empty());
        EXPECT_EQ(heart.active.back(), c.running) << "the last word subscribers heard";
        if (c.text) {
            ASSERT_FALSE(heart.texts.empty());
            EXPECT_EQ(heart.texts.back(), c.text);
        } else {
            EXPECT_TRUE(heart.texts.empty());
        }
        // Whole periods only: the surplus is dropped and the countdown starts again now.
        EXPECT_EQ(users->GetHeartRefillStartTime(), c.seconds >= 600 ? Now() : spentAt);
    }
}

TEST_F(PlayerFixture, TheHeartRoutineCountsDownAddsAHeartAndStopsWhenFull) {
    Launch();
    Listener heart;
    heart.Attach(schedule, Type::HeartRefill);
    users->SetHeart(4);
    EXPECT_TRUE(schedule->GetScheduler(Type::HeartRefill)->IsRunning());
    // The first text comes before any frame has run, so subscribers need not wait a second for it.
    EXPECT_EQ(heart.texts.back(), "10:00");
    Run(3);
    EXPECT_EQ(heart.texts.back(), "09:57");
    // 3 + 597 makes the full 600-second period, so the heart falls due at the end of this run.
    Run(597);
    EXPECT_EQ(users->GetHeart(), 5);
    EXPECT_FALSE(schedule->GetScheduler(Type::HeartRefill)->IsRunning());
    EXPECT_FALSE(heart.active.back());
    const size_t told = heart.texts.size();
    Run(5);
    EXPECT_EQ(heart.texts.size(), told) << "no countdown while full";
}

TEST_F(PlayerFixture, NoRuleRunsBeforeLoadComplete) {
    Launch(false);
    Listener daily;
    daily.Attach(schedule, Type::DailyReset);
    users->SetHeart(1);
    schedule->ActiveEventRace();
    Run(3);
    EXPECT_FALSE(schedule->GetScheduler(Type::HeartRefill)->IsRunning());
    EXPECT_TRUE(daily.texts.empty());
    // 0 is the value of a deadline that was never set; the daily rule would have replaced it on
    // its first tick.
    EXPECT_EQ(users->GetDailyResetNextTime(), 0);
}

TEST_F(PlayerFixture, TheFreeCoinGiftsResetOnTheFirstTickAfterLocalMidnight) {
    // This is 14:59:58 UTC, so local midnight is two seconds away but UTC midnight is more than
    // nine hours off. A rule that counted UTC days would not fire in this test.
    services.clock.Set(Utc(year{2024} / 3 / 5, 23, 59, 58, 9 * 3600), 9 * 3600);
    Launch(false);
    Listener daily;
    daily.Attach(schedule, Type::DailyReset);
    Complete();
    EXPECT_EQ(daily.texts, std::vector<std::string>{"Reset"}) << "a new player's deadline of 0 is long past";
    users->UseGoldRefill();
    users->UseGoldRefill();
    // The count is 3 after a reset, so two uses leave 1 and the next reset shows as a return to 3.
    ASSERT_EQ(users->GetGoldRefillCount(), 1);

    Run(1);  // 23:59:59 local
    EXPECT_EQ(daily.texts.size(), 1u);
    EXPECT_EQ(users->GetGoldRefillCount(), 1);
    Run(1);  // 00:00:00
    EXPECT_EQ(daily.texts, (std::vector<std::string>{"Reset", "Reset"}));
    EXPECT_EQ(users->GetGoldRefillCount(), 3);
    // Read after midnight, when the current day is already 6 March, so the next deadline is 7
    // March.
    EXPECT_EQ(users->GetDailyResetNextTime(), time->GetCurrentDay() + 1);
}

TEST_F(PlayerFixture, RankDeadlinesFallAtMidnightUtcOnTheLocalClock) {
    // Tuesday 2024-03-05, 05:00 local at UTC+9.
    services.clock.Set(Utc(year{2024} / 3 / 5, 5, 0, 0, 9 * 3600), 9 * 3600);
    Launch(false);
    Listener daily, weekly;
    daily.Attach(schedule, Type::DailyRankReset);
    weekly.Attach(schedule, Type::WeeklyRankReset);
    // Any score other than -1 will do: the reset has to be seen replacing it.
    users->SetDailyMyBestScore(700);
    Complete();

    // The lambda's own name hides the chrono type inside its body, so the type must be written
    // with its full scope there.
    const auto seconds = [](auto d) {
        return static_cast<int32_t>(duration_cast<std::chrono::seconds>(d).count());
    };
    // 09:00 at UTC+9 is 00:00 UTC. The expected values count seconds on the local clock from 1
    // January 2019, so no offset is subtracted. The deadline lies on the next local date, 28 hours
    // ahead, although 09:00 today is only four hours away.
    const int32_t daily0900 = seconds(sys_days{year{2024} / 3 / 6} + hours{9} - sys_days{year{2019} / 1 / 1});
    const int32_t monday0900 =
        seconds(sys_days{year{2024} / 3 / 11} + hours{9} - sys_days{year{2019} / 1 / 1});
    EXPECT_EQ(users->GetDailyRankResetTime(), daily0900) << "tomorrow 09:00 local";
    EXPECT_EQ(users->GetWeeklyRankResetTime(), monday0900) << "Monday 09:00 local";
    EXPECT_EQ(users->GetDailyMyBestScore(), -1);
    EXPECT_TRUE(daily.texts.empty()) << "nothing published on the resetting tick";

    Run(1);
    ASSERT_FALSE(daily.texts.empty());
    EXPECT_EQ(daily.texts.back(), "1d 03h");  // 27:59:59 to go
    // Six days and four hours less one second, with the minutes cut.
    EXPECT_EQ(weekly.texts.back(), "6d 03h");
}

TEST_F(PlayerFixture, ARaceWhoseJoinWindowRunsOutReturnsToWaiting) {
    Launch();
    Listener race;
    race.Attach(schedule, Type::Event_Race);
    std::vector<EventRaceState> phases;
    int32_t changedAt = 0;
    int checks = 0;
    // The time is taken inside the handler because Run may go on past the tick that changed the
    // phase, and Now() would then be later. Both handlers refer to locals of this test, so they
    // must not be called after it ends.
    PlayerLinks::Get().EventRacePhaseChanged = [&](EventRaceState s) {
        phases.push_back(s);
        changedAt = Now();
    };
    PlayerLinks::Get().CheckEventRace = [&] {
        ++checks;
        EXPECT_EQ(users->GetEventRaceState(), EventRaceState::Running) << "checked before the race ends";
    };

    struct Case {
        EventRaceState from, to;
        int32_t length;
        int checks;
    };
    // Each length belongs to the phase being entered, not the one that ran out. Of these four
    // changes only the end of Running calls CheckEventRace.
    for (const Case& c : {Case{EventRaceState::Start, EventRaceState::Wait, vars->EventRaceWaitTime, 0},
                          Case{EventRaceState::Wait, EventRaceState::Start, vars->EventRaceStartTime, 0},
                          Case{EventRaceState::Running, EventRaceState::End, vars->EventRaceEndTime, 1},
                          Case{EventRaceState::End, EventRaceState::Wait, vars->EventRaceWaitTime, 0}}) {
        SCOPED_TRACE(engine::EnumName(c.from));
        phases.clear();
        checks = 0;
        users->SetEventRaceState(c.from);
        // A deadline one second in the past makes the very next tick see it as expired.
        users->SetEventRaceEventTime(Now() - 1);
        race.texts.clear();
        Run(1.5);
        EXPECT_EQ(users->GetEventRaceState(), c.to);
        EXPECT_EQ(users->GetEventRaceEventTime(), changedAt + c.length) << "timed from the tick that saw it";
        EXPECT_EQ(phases, std::vector<EventRaceState>{c.to}) << "one phase per tick";
        EXPECT_EQ(checks, c.checks);
        ASSERT_FALSE(race.texts.empty());
        // The first text after the change shows the whole length, because the new deadline is set
        // from that same tick.
        EXPECT_EQ(race.texts.front(), UserScheduleManager::GetRemainTimeText(c.length));
    }
    // The texts left here are from the last case, End to Wait, so this pins the waiting time to
    // between 24 and 25 hours.
    EXPECT_EQ(race.texts.front(), "1d 00h");

    // Before a race is offered the rule says nothing.
    users->SetEventRaceState(EventRaceState::None);
    race.texts.clear();
    Run(3);
    EXPECT_TRUE(race.texts.empty());
}

TEST_F(PlayerFixture, JoiningARaceStartsItAfresh) {
    Launch();
    // This is a reference to the user's own data, so the writes below plant the leftovers of an
    // earlier race.
    auto& race = users->EditEventRaceData();
    race.MyScore = 900;
    race.ClaimPrize = true;
    race.HumanInfoDictionary[1].Score = 50;
    users->SetEventRace(EventRaceState::Running);
    EXPECT_EQ(users->GetEventRaceState(), EventRaceState::Running);
    EXPECT_EQ(users->GetEventRaceEventTime(), Now() + vars->EventRaceRunningTime);
    EXPECT_EQ(users->GetUserEventRaceData().MyScore, 0);
    EXPECT_FALSE(users->GetEventRaceClaimPrize());
    EXPECT_TRUE(users->GetUserEventRaceData().HumanInfoDictionary.empty());
    users->SetEventRace(EventRaceState::None);  // not a phase change
    EXPECT_EQ(users->GetEventRaceState(), EventRaceState::Running);
}

TEST_F(PlayerFixture, ASubscriberMayLeaveFromInsideItsOwnCallback) {
    Launch();
    std::vector<std::string> seen;
    int self = 0;
    // Regist returns the id only after the lambda has been built, so self is captured by reference
    // and read when the callback runs.
    self = schedule->Regist(Type::HeartRefill, UserScheduleManager::TimerText([&](const std::string& t) {
                                seen.push_back("first " + t);
                                schedule->Deregist(Type::HeartRefill, self);
                            }));
    schedule->Regist(Type::HeartRefill, UserScheduleManager::TimerText(
                                            [&](const std::string& t) { seen.push_back("second " + t); }));
    users->SetHeart(3);
    Run(1);
    // Leaving in the middle of a delivery must not make the second subscriber miss that same text,
    // and the first must hear nothing on the following tick.
    EXPECT_EQ(seen, (std::vector<std::string>{"first 10:00", "second 10:00", "second 09:59"}));
}

TEST_F(PlayerFixture, RestartingARuleReplacesItsRoutine) {
    Launch();
    Listener ranks;
    ranks.Attach(schedule, Type::DailyRankReset);
    schedule->ActiveDailyRankReset();
    schedule->ActiveDailyRankReset();
    // Each restart reports the old routine's stop before the new one's start. The start made by
    // Launch is missing because the listener was attached later.
    EXPECT_EQ(ranks.active, (std::vector<bool>{false, true, false, true}));
    ranks.texts.clear();
    Run(1);
    EXPECT_EQ(ranks.texts.size(), 1u) << "one routine ticks, not three";
}

}  // namespace
