/*
 * Reads the attendance rows from a workbook and then indexes them by day for lookup. Read or
 * ReadWorkbook fills the row list, Initialize builds the dictionary from it, and
 * GetDailyAttendance looks only in the dictionary, so newly read rows are not visible until
 * Initialize has run again.
 */
#include "content/TableDailyAttendance.hpp"

#include "content/TableReader.hpp"

bool TableDailyAttendance::Read(const std::string& assetPath, std::string* error) {
    auto book = table::LoadWorkbook(assetPath, error);
    if (!book) {
        DailyAttendance.clear();
        return false;
    }
    return ReadWorkbook(*book, assetPath, error);
}

bool TableDailyAttendance::ReadWorkbook(const nlohmann::json& book, const std::string& where,
                                        std::string* error) {
    DailyAttendance.clear();
    // Rows are appended as they are read, so a failure part way can leave some behind; the list is
    // emptied below to make a read all or nothing.
    const bool ok = table::ReadSheet(
        book, where, "DailyAttendance",
        [&](TableRow& row) {
            ::DailyAttendance d;
            row.Integer("Day", d.Day);
            row.Enum("RewardItemType", d.RewardItemType);
            row.Integer("RewardItemValue", d.RewardItemValue);
            row.Enum("AlternativeRewardItemType", d.AlternativeRewardItemType);
            row.Integer("AlternativeRewardValue", d.AlternativeRewardValue);
            DailyAttendance.push_back(d);
        },
        error);
    if (!ok) DailyAttendance.clear();
    return ok;
}

void TableDailyAttendance::Initialize() {
    m_dailyAttendanceDictionary.clear();
    for (const ::DailyAttendance& d : DailyAttendance) {
        if (d.Day < 1 || d.Day > kDayCount) {
            DebugErrorLog("DailyAttendance: day " + std::to_string(d.Day) +
                          " is outside 1 to 14; row left out");
            continue;
        }
        if (!m_dailyAttendanceDictionary.emplace(d.Day, d).second)
            DebugErrorLog("DailyAttendance: day " + std::to_string(d.Day) +
                          " is listed twice; the first row is kept");
    }
}

const ::DailyAttendance* TableDailyAttendance::GetDailyAttendance(int32_t day) const {
    // 64-bit so that the lowest 32-bit day does not overflow on the way.
    const int64_t zeroBased = (static_cast<int64_t>(day) - 1) % kDayCount;
    // Adding 14 lifts the negative remainders C++ gives for days below 1: day 0 gives -1, then 13,
    // so row 14; day 15 gives 0, so row 1.
    const int32_t row = static_cast<int32_t>((zeroBased + kDayCount) % kDayCount) + 1;
    auto it = m_dailyAttendanceDictionary.find(row);
    if (it == m_dailyAttendanceDictionary.end()) {
        DebugErrorLog("DailyAttendance: no row for day " + std::to_string(row));
        return nullptr;
    }
    // Points into the dictionary, so it is valid only until the next Initialize.
    return &it->second;
}

static const bool kRegistered =
    TableRegistry::Register("TableDailyAttendance", [] { return std::make_unique<TableDailyAttendance>(); });
