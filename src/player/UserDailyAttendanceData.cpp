/*
 * Repairs a loaded attendance calendar and converts it to and from JSON through its Fields list; a
 * repair marks the record for saving, an intact calendar causes no write.
 */
#include "player/UserDailyAttendanceData.hpp"

#include <spdlog/spdlog.h>

#include "player/RecordJson.hpp"

void UserDailyAttendanceData::AfterLoad() {
    if (CurrentDay < 1 || CurrentDay > kDayCount) {
        spdlog::warn(
            "UserDailyAttendanceData: stored day {} is outside the calendar; it starts again at day 1",
            CurrentDay);
        CurrentDay = 1;
        ReceiveCheckDictionary.clear();
        Save();
        return;
    }
    const size_t before = ReceiveCheckDictionary.size();
    // Kinds are compared as numbers because reading casts any 32-bit integer to the enumeration. A
    // claim on day 14 of kind 4 stays; day 15, or kind 5, goes.
    std::erase_if(ReceiveCheckDictionary, [](const auto& entry) {
        const auto kind = static_cast<int32_t>(entry.second);
        return entry.first < 1 || entry.first > kDayCount || kind < 0 ||
               kind > static_cast<int32_t>(ReceiveType::AlterOneMore);
    });
    if (ReceiveCheckDictionary.size() == before) return;
    spdlog::warn("UserDailyAttendanceData: {} stored claims outside the calendar were dropped",
                 before - ReceiveCheckDictionary.size());
    Save();
}

nlohmann::ordered_json UserDailyAttendanceData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserDailyAttendanceData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserDailyAttendanceData");
}
