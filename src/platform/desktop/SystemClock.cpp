// The system clock: UTC from std::chrono, the zone offset from the C library for that same instant.
#include <time.h>

#include <chrono>
#include <memory>

#include "platform/Clock.hpp"

namespace platform {
namespace {

class SystemClock final : public IClock {
public:
    ClockReading Now() const override {
        auto now = std::chrono::system_clock::now();
        time_t seconds = std::chrono::system_clock::to_time_t(now);
        // localtime_r need not look at TZ again after the first call; tzset makes a zone change made
        // while the game runs show up on the next reading.
        tzset();
        tm local{};
        int32_t offset = 0;
        if (localtime_r(&seconds, &local) != nullptr) offset = static_cast<int32_t>(local.tm_gmtoff);
        return {std::chrono::floor<Milliseconds>(now), offset};
    }
};

}  // namespace

std::unique_ptr<IClock> MakeSystemClock() {
    return std::make_unique<SystemClock>();
}

}  // namespace platform
