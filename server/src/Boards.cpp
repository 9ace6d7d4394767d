/*
 * Works out which leaderboard a time falls in and the second that board ends. The periodic boards
 * floor the time to the start of their period and write that date into the key, so requests within
 * one period share a key.
 */
#include "Boards.hpp"

#include <chrono>

namespace vexa::boards {

namespace {

constexpr int64_t kDay = 86400;

// Floor division: times before 1970 still land on the right day.
int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so one is taken off: second -1 gives day -1, not 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

int64_t DayStart(int64_t unixSeconds) {
    return FloorDiv(unixSeconds, kDay) * kDay;
}

int64_t WeekStart(int64_t unixSeconds) {
    const int64_t day = FloorDiv(unixSeconds, kDay);
    // 1 January 1970 was a Thursday: day 0 is three days after a Monday.
    const int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
    // Day 0 gives sinceMonday 3, so its week starts at day -3, 29 December 1969.
    return (day - sinceMonday) * kDay;
}

int32_t DayNumber(int64_t unixSeconds) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{FloorDiv(unixSeconds, kDay)}}};
    return static_cast<int32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 + unsigned(ymd.day()));
}

BoardId Daily(const std::string& game, const std::string& region, int64_t nowSeconds) {
    const int64_t start = DayStart(nowSeconds);
    return {game + ":daily:" + region + ":" + std::to_string(DayNumber(start)), start + kDay};
}

BoardId Weekly(const std::string& game, const std::string& region, int64_t nowSeconds) {
    const int64_t start = WeekStart(nowSeconds);
    return {game + ":weekly:" + region + ":" + std::to_string(DayNumber(start)), start + 7 * kDay};
}

BoardId Total(const std::string& game, const std::string& which) {
    return {game + ":total:" + which, 0};
}

}  // namespace vexa::boards
