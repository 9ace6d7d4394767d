/*
 * Leaves both directions of the settings' JSON conversion to the recordjson helpers, reading under
 * the name TypeName returns.
 */
#include "player/UserOptionData.hpp"

#include "player/RecordJson.hpp"

nlohmann::ordered_json UserOptionData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserOptionData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserOptionData");
}
