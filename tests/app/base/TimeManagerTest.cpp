/*
 * Runs a TimeManager against a clock the test sets and frames the test steps by hand, and checks
 * its calendar sums, its per-frame timers, its scaled and unscaled game time and its pause
 * measurement. The calendar tests place the clock with SetLocal and state most expected values
 * through ClockOf, so both sides speak of local time. The timer tests leave the clock alone and
 * move time with Tick, whose argument is the frame's length in seconds. The fixture is built anew
 * for each test, so no timer carries over.
 */
#include <gtest/gtest.h>

#include "app/base/TimeManager.hpp"
#include "support/TestServices.hpp"

using namespace std::chrono;

namespace {

struct TimeFixture : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    // Members are initialised in the order they are declared, so the services and the runtime
    // exist before the component is created.
    TimeManager* tm = engine::GameObject::Create("time")->AddComponent<TimeManager>();

    // Local wall-clock time `local` in a zone `offsetHours` from UTC.
    void SetLocal(sys_days day, hours h, minutes m, int offsetHours) {
        // The local time is held in a UTC-typed value just for the arithmetic; taking the offset
        // away gives real UTC. 05:00 at +9 becomes 20:00 of the day before.
        const auto local = sys_seconds{day} + h + m;
        services.clock.Set(platform::UtcTime{local - hours{offsetHours}}, offsetHours * 3600);
    }
    // Seconds from 2019-01-01 00:00 to the given day and hour, with no zone applied, since the
    // clock values are local already. 2019-01-02 at 01:00 gives 90000.
    static int32_t ClockOf(sys_days day, hours h) {
        return static_cast<int32_t>(
            duration_cast<seconds>((sys_seconds{day} + h) - sys_seconds{sys_days{year{2019} / 1 / 1}})
                .count());
    }
};

TEST_F(TimeFixture, ClockValuesCountLocalSecondsFrom2019) {
    SetLocal(sys_days{year{2019} / 1 / 2}, hours{1}, minutes{0}, 9);
    // The UTC time here is still 1 January 16:00, which would count 57600; 90000 shows that local
    // time is counted.
    EXPECT_EQ(tm->GetCurrentTime(), 86400 + 3600);
    EXPECT_EQ(tm->GetCurrentDay(), 1);
    EXPECT_EQ(tm->GetDateTime(90000), sys_seconds{sys_days{year{2019} / 1 / 2}} + hours{1});
    SetLocal(sys_days{year{2019} / 1 / 2}, hours{23}, minutes{0}, 9);
    EXPECT_EQ(tm->GetNextDayRemainTime(), 3600);
    // Changing the zone moves the clock with it.
    SetLocal(sys_days{year{2019} / 1 / 2}, hours{23}, minutes{0}, -5);
    EXPECT_EQ(tm->GetCurrentTime(), 86400 + 23 * 3600);
}

TEST_F(TimeFixture, DailyBoundaryIsMidnightUtcOfTomorrowsLocalDate) {
    const sys_days day = sys_days{year{2024} / 3 / 5};
    struct Case {
        hours localHour;
        int offset;
        sys_days expectDay;
        hours expectHour;
    };
    // Midnight UTC reads 09:00 at +9 and 19:00 at -5. At 20:00 and -5, midnight UTC of 6 March
    // fell at 19:00 on the 5th, an hour ago, so the boundary moves on by a day.
    const Case cases[] = {
        {hours{5}, 9, day + days{1}, hours{9}},     // not 09:00 of the same day
        {hours{20}, -5, day + days{1}, hours{19}},  // 19:00 today has passed
        {hours{10}, -5, day, hours{19}},            // 19:00 today is still ahead
        {hours{0}, 0, day + days{1}, hours{0}},
    };
    for (const auto& c : cases) {
        SetLocal(day, c.localHour, minutes{0}, c.offset);
        EXPECT_EQ(tm->GetNextDayUTC(), ClockOf(c.expectDay, c.expectHour))
            << c.localHour.count() << " at " << c.offset;
    }
}

TEST_F(TimeFixture, WeeklyBoundaryOnTheSameWeekdayIsTodaysIfStillAhead) {
    // 2024-03-04 is a Monday.
    const sys_days monday = sys_days{year{2024} / 3 / 4};
    // At +9 the boundary is 09:00: at 05:00 today's Monday still counts, at 10:00 the answer is
    // seven days later.
    SetLocal(monday, hours{5}, minutes{0}, 9);
    EXPECT_EQ(TimeManager::WeekdayOf(tm->GetCurrentTime()), 1);
    EXPECT_EQ(tm->GetNextDayofWeekUTC(1), ClockOf(monday, hours{9}));
    SetLocal(monday, hours{10}, minutes{0}, 9);
    EXPECT_EQ(tm->GetNextDayofWeekUTC(1), ClockOf(monday + days{7}, hours{9}));
    EXPECT_EQ(tm->GetNextDayofWeekUTC(3), ClockOf(monday + days{2}, hours{9}));
    // Sunday is 0, so seen from a Monday it lies six days ahead, not one day back.
    EXPECT_EQ(tm->GetNextDayofWeekUTC(0), ClockOf(monday + days{6}, hours{9}));
}

TEST_F(TimeFixture, TimersFireOnceOnTheFirstFrameTheirTimeRunsOut) {
    int zero = 0, half = 0;
    ASSERT_TRUE(tm->SetTimerAction(1, 0.0f, [&] { ++zero; }));
    ASSERT_TRUE(tm->SetTimerAction(2, 0.5f, [&] { ++half; }));
    EXPECT_FALSE(tm->SetTimerAction(1, 1.0f, [] {}));  // one timer per id
    // 0.125 is exact in binary, so four frames add up to 0.5 with no rounding, and the
    // exact-expiry check below can be trusted to the frame.
    runtime.Tick(0.125);  // set before the first frame: that frame already counts
    EXPECT_EQ(zero, 1);
    for (int i = 0; i < 2; ++i) runtime.Tick(0.125);
    EXPECT_EQ(half, 0);
    runtime.Tick(0.125);  // exactly used up: fires
    EXPECT_EQ(half, 1);
    for (int i = 0; i < 5; ++i) runtime.Tick(0.125);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(half, 1);
    EXPECT_FALSE(tm->HasTimerAction(1));
    // Firing frees the id, so the same id can be set again.
    EXPECT_TRUE(tm->SetTimerAction(1, 1.0f, [] {}));
}

TEST_F(TimeFixture, ATimerSetDuringAFrameStartsCountingOnTheNext) {
    struct Setter : engine::Component {
        TimeManager* tm;
        int* fired;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            // The pointer is copied into the callback, so the callback does not depend on the
            // Setter that made it.
            tm->SetTimerAction(7, 0.0f, [f = fired] { ++*f; });
        }
    };
    int fired = 0;
    auto* s = engine::GameObject::Create("setter")->AddComponent<Setter>();
    s->tm = tm;
    s->fired = &fired;
    // A zero-length timer would fire in this very frame if the frame it was set in counted.
    runtime.Tick(0.1);
    EXPECT_EQ(fired, 0);
    runtime.Tick(0.1);
    EXPECT_EQ(fired, 1);
    runtime.Tick(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimeFixture, RemovedTimersNeverFireAndScaledTimeFollowsTheScale) {
    int fired = 0;
    tm->SetTimerAction(3, 0.2f, [&] { ++fired; });
    tm->RemoveTimerAction(3);
    tm->RemoveTimerAction(99);  // nothing to remove: fine
    tm->SetTimeScale(0.5f);
    EXPECT_NEAR(runtime.physics().gravity2D.y, -9.81f * 0.5f, 1e-5);
    EXPECT_NEAR(runtime.time().fixedDeltaTime, 0.01f, 1e-7);
    // Ten frames make 1 second unscaled and 0.5 scaled, both longer than the timer's 0.2, so a
    // count of zero comes from the removal and not from too short a wait.
    for (int i = 0; i < 10; ++i) runtime.Tick(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_NEAR(tm->ScaledGameTime, 0.5f, 1e-4);
    EXPECT_NEAR(tm->UnscaledGameTime, 1.0f, 1e-4);
    tm->SetTimeScale(1.0f);
    EXPECT_NEAR(runtime.physics().gravity2D.y, -9.81f, 1e-5);
}

TEST_F(TimeFixture, PauseBookkeepingMeasuresTheStayAway) {
    runtime.SetApplicationPaused(true);
    // No frame is ticked here, so the 42 seconds can come from the clock alone.
    services.clock.Advance(seconds{42});
    runtime.SetApplicationPaused(false);
    EXPECT_DOUBLE_EQ(tm->GetPausedTime(), 42.0);
}

TEST_F(TimeFixture, GetYieldReusesOneWaitPerDuration) {
    // Addresses are compared, not values: equal durations must give the very same object.
    EXPECT_EQ(&tm->GetYield(1.0f), &tm->GetYield(1.0f));
    EXPECT_NE(&tm->GetYield(1.0f), &tm->GetYield(0.5f));
    EXPECT_FLOAT_EQ(tm->GetYield(0.5f).seconds, 0.5f);
}

}  // namespace
