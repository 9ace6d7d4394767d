/*
 * Hands the race record and each opponent's details to the shared recordjson helpers, with the
 * type's own name passed as the label when reading.
 */
#include "player/UserEventRaceData.hpp"

#include "player/RecordJson.hpp"

nlohmann::ordered_json EventRaceHumanInfo::ToJson() const {
    return recordjson::WriteFields(*this);
}

void EventRaceHumanInfo::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "EventRaceHumanInfo");
}

nlohmann::ordered_json UserEventRaceData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserEventRaceData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserEventRaceData");
}
