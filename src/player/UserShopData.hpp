// The looks the player owns and has selected (an important record).
//
// The free defaults (the Fruit skin, the Kitchen background) are always owned: AfterLoad appends a
// missing one and selects it, so a record that lost them still has a usable look. The owned lists
// keep the order of acquisition and never hold an entry twice.
#pragma once

#include <vector>

#include "app/base/LookTypes.hpp"
#include "services/SaveData.hpp"

class UserShopData : public SaveData {
public:
    ::SkinType SkinType = ::SkinType::Fruit;
    ::BGType BGType = ::BGType::Kitchen;
    bool FreeEditName = true;
    std::vector<::SkinType> SkinList;
    std::vector<::BGType> BGList;

    void AfterLoad() override;
    std::string TypeName() const override { return "UserShopData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    // Append unless owned; true when the list changed.
    bool AddSkinType(::SkinType skinType);
    bool AddBGType(::BGType bgType);
    bool IsContainsSkin(::SkinType skinType) const;
    bool IsContainsBG(::BGType bgType) const;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("SkinType", s.SkinType);
        visit("BGType", s.BGType);
        visit("FreeEditName", s.FreeEditName);
        visit("SkinList", s.SkinList);
        visit("BGList", s.BGList);
    }
};
