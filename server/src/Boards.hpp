// Which board a request means, and when it ends. All times are UTC.
//
// The game's two period boards are ours to define: a daily board runs from 00:00 UTC for one day (the
// client calls it "Weekly"), a weekly board from Monday 00:00 UTC for seven days (the client's
// "Monthly"). The two all-time boards ("Score" and "Vexa", region "0" and "1" on the wire) never end.
// A board's key names the game, kind, region and the date its period began, so a new period is simply
// a new, empty board and the old one expires at the end of its period.
#pragma once

#include <cstdint>
#include <string>

#include "Store.hpp"

namespace vexa::boards {

enum class Kind { Daily, Weekly, Total };

int64_t DayStart(int64_t unixSeconds);
int64_t WeekStart(int64_t unixSeconds);  // the Monday 00:00 on or before
int32_t DayNumber(int64_t unixSeconds);  // yyyyMMdd

BoardId Daily(const std::string& game, const std::string& region, int64_t nowSeconds);
BoardId Weekly(const std::string& game, const std::string& region, int64_t nowSeconds);
// `which` is "Score" or "Vexa".
BoardId Total(const std::string& game, const std::string& which);

}  // namespace vexa::boards
