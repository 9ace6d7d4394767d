/*
 * Checks the system clock's UTC reading in milliseconds and its local offset in seconds, with the
 * zone set through TZ.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Clock.hpp"
#include "platform/TestSupport.hpp"

namespace platform {
namespace {

TEST(PlatformSystemClock, OffsetFollowsTheZoneInTheEnvironment) {
    // POSIX zone strings count hours west of UTC, so the sign flips: "KST-9" is +32400 seconds and
    // "EST5" is -18000.
    struct Case {
        const char* tz;
        int32_t offsetSeconds;
    };
    // Zones without daylight saving, so the answer does not depend on the date the test runs.
    const Case cases[] = {
        {"UTC0", 0},
        {"KST-9", 9 * 3600},
        {"<+0530>-5:30", 5 * 3600 + 30 * 60},
        {"EST5", -5 * 3600},
        {"<-0330>3:30", -(3 * 3600 + 30 * 60)},
    };
    // Made once, before any TZ is set, so each Now has to pick up the current zone.
    auto clock = MakeSystemClock();
    for (const auto& c : cases) {
        testing::ScopedEnv env{{"TZ", c.tz}};
        EXPECT_EQ(clock->Now().utcOffsetSeconds, c.offsetSeconds) << c.tz;
    }
}

TEST(PlatformSystemClock, UtcIsTheSystemClockInMilliseconds) {
    testing::ScopedEnv env{{"TZ", "KST-9"}};
    auto clock = MakeSystemClock();
    // Floored like the reading itself; an unrounded 10.7 ms would exceed a reading of 10 ms.
    auto before = std::chrono::floor<Milliseconds>(std::chrono::system_clock::now());
    ClockReading reading = clock->Now();
    auto after = std::chrono::floor<Milliseconds>(std::chrono::system_clock::now());
    EXPECT_LE(before, reading.utc);
    EXPECT_LE(reading.utc, after);
    EXPECT_EQ(reading.LocalAsUtc() - reading.utc, std::chrono::hours(9));
}

}  // namespace
}  // namespace platform
