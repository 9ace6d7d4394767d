// The device clock: UTC now, and the local wall clock as UTC plus the zone's offset at that instant.
//
// The game measures everything on the local wall clock (it moves when the player changes the clock or
// the time zone, by design); the UTC boundaries of the leaderboards are derived from the offset.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

using Milliseconds = std::chrono::milliseconds;
using UtcTime = std::chrono::sys_time<Milliseconds>;

struct ClockReading {
    UtcTime utc{};
    int32_t utcOffsetSeconds = 0;  // local minus UTC, positive east of Greenwich

    // Local wall-clock date and time as if it were a UTC instant (a "date-time without zone").
    UtcTime LocalAsUtc() const { return utc + std::chrono::seconds(utcOffsetSeconds); }
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual ClockReading Now() const = 0;
};

std::unique_ptr<IClock> MakeSystemClock();

// A clock for tests: stands still until told to move.
class FakeClock final : public IClock {
public:
    FakeClock(UtcTime utc, int32_t offsetSeconds) : m_reading{utc, offsetSeconds} {}
    ClockReading Now() const override { return m_reading; }
    void Set(UtcTime utc, int32_t offsetSeconds) { m_reading = {utc, offsetSeconds}; }
    void Advance(Milliseconds d) { m_reading.utc += d; }
    void SetOffset(int32_t offsetSeconds) { m_reading.utcOffsetSeconds = offsetSeconds; }

private:
    ClockReading m_reading;
};

}  // namespace platform
