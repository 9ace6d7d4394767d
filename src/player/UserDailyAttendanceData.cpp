#include "player/UserDailyAttendanceData.hpp"

#include "player/RecordJson.hpp"

nlohmann::ordered_json UserDailyAttendanceData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserDailyAttendanceData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserDailyAttendanceData");
}
