/*
 * Turns the saved game and its fruit to and from JSON by handing each object to recordjson; each
 * type's Fields template names the members.
 */
#include "player/UserStageData.hpp"

#include "player/RecordJson.hpp"

nlohmann::ordered_json ObjectSaveData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void ObjectSaveData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "ObjectSaveData");
}

nlohmann::ordered_json UserStageData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserStageData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserStageData");
}
