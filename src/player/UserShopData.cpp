/*
 * Stores the player's looks as JSON and, after loading, gives back a free default that is missing.
 * The Add methods report whether the list grew, and AfterLoad uses that to decide on a new
 * selection.
 */
#include "player/UserShopData.hpp"

#include <algorithm>

#include "player/RecordJson.hpp"

void UserShopData::AfterLoad() {
    bool changed = false;
    // An owned default leaves the player's selection alone. The leading :: is needed because the
    // member SkinType hides the enum.
    if (AddSkinType(::SkinType::Fruit)) {
        SkinType = ::SkinType::Fruit;
        changed = true;
    }
    if (AddBGType(::BGType::Kitchen)) {
        BGType = ::BGType::Kitchen;
        changed = true;
    }
    if (changed) Save();
}

bool UserShopData::AddSkinType(::SkinType skinType) {
    if (IsContainsSkin(skinType)) return false;
    SkinList.push_back(skinType);
    return true;
}

bool UserShopData::AddBGType(::BGType bgType) {
    if (IsContainsBG(bgType)) return false;
    BGList.push_back(bgType);
    return true;
}

bool UserShopData::IsContainsSkin(::SkinType skinType) const {
    return std::find(SkinList.begin(), SkinList.end(), skinType) != SkinList.end();
}

bool UserShopData::IsContainsBG(::BGType bgType) const {
    return std::find(BGList.begin(), BGList.end(), bgType) != BGList.end();
}

nlohmann::ordered_json UserShopData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserShopData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserShopData");
}
