/*
 * Fills in the starting hearts, coin refills and item counts from VariableManager, and leaves JSON
 * conversion to the recordjson helpers.
 */
#include "player/UserResourceData.hpp"

#include "app/base/VariableManager.hpp"
#include "player/RecordJson.hpp"

void UserResourceData::Initialize() {
    auto* vars = VariableManager::Instance();
    // With no VariableManager the member defaults stay: 0 hearts, 0 refills and no item entries.
    if (!vars) return;
    Heart = vars->HeartMaxCount;
    GoldRefillCount = vars->GoldRefillCount;
    ItemCountDictionary[ItemType::NicknameChange] = vars->DefaultItemCount_NicknameChange;
    ItemCountDictionary[ItemType::Rotate] = vars->DefaultItemCount_Rotate;
    ItemCountDictionary[ItemType::Burst] = vars->DefaultItemCount_Burst;
    ItemCountDictionary[ItemType::Change] = vars->DefaultItemCount_Change;
}

nlohmann::ordered_json UserResourceData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserResourceData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserResourceData");
}
