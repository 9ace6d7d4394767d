// The 14-day attendance calendar, one row per day (sheet DailyAttendance). Day 15 reads day 1 again:
// GetDailyAttendance(day) reads row ((day - 1) mod 14) + 1, with mod the mathematical remainder, so
// any whole number lands on a row. A row whose Day is outside 1 to 14 could never be read and a
// repeated Day hides the later row: both are content errors (logged, the row left out).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/base/DataManager.hpp"
#include "app/base/GameTypes.hpp"

struct DailyAttendance {
    int32_t Day = 0;
    RewardType RewardItemType = RewardType::None;
    int32_t RewardItemValue = 0;  // for a Skin, the SkinType value
    RewardType AlternativeRewardItemType = RewardType::None;
    int32_t AlternativeRewardValue = 0;
};

class TableDailyAttendance : public ExcelImporterRoot {
public:
    static constexpr int32_t kDayCount = 14;

    std::vector<::DailyAttendance> DailyAttendance;

    bool Read(const std::string& assetPath, std::string* error) override;
    bool ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error);
    void Initialize() override;

    // The row of that calendar day; none (logged) when the calendar lacks it.
    const ::DailyAttendance* GetDailyAttendance(int32_t day) const;

private:
    std::map<int32_t, ::DailyAttendance> m_dailyAttendanceDictionary;
};
