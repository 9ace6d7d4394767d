// Prices of the shop's goods (sheet Item, keyed by ShopItemType), the fruit skins (sheet Skin, keyed
// by SkinType) and the backgrounds (sheet BG, keyed by BGType). A row names its good by the member
// name of its sheet's enumeration.
//
// The Item sheet is the game's own economy: a name that is no ShopItemType member, or a good listed
// twice, is an error that stops the initialisation (logged; the lookups then hold what was read
// before it). The Skin and BG sheets may name looks this build does not have: such rows, and
// repeats, are skipped without a word, and a look without a row has no price and is not offered.
// Asking for a good that has no row logs an error and answers none.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/base/DataManager.hpp"
#include "app/base/LookTypes.hpp"
#include "engine/Template.hpp"

enum class ShopItemType : int32_t { None = -1, Rotate = 0, Burst = 1, Change = 2, FreeCoin = 3 };

// How a good is paid: Price coins, or one rewarded advert.
enum class ValueType : int32_t { Gold = 0, Ad = 2 };

VDD_ENUM_NAMES(ShopItemType, {{"None", ShopItemType::None},
                              {"Rotate", ShopItemType::Rotate},
                              {"Burst", ShopItemType::Burst},
                              {"Change", ShopItemType::Change},
                              {"FreeCoin", ShopItemType::FreeCoin}});
VDD_ENUM_NAMES(ValueType, {{"Gold", ValueType::Gold}, {"Ad", ValueType::Ad}});

struct PriceData {
    std::string ItemType;  // member name of the sheet's enumeration
    ::ValueType ValueType = ::ValueType::Gold;
    int32_t Price = 0;   // coins
    int32_t Reward = 0;  // items granted (Rotate, Burst, Change) or coins (FreeCoin)
};

class TablePrice : public ExcelImporterRoot {
public:
    std::vector<PriceData> Item;
    std::vector<PriceData> Skin;
    std::vector<PriceData> BG;

    bool Read(const std::string& assetPath, std::string* error) override;
    bool ReadWorkbook(const nlohmann::json& book, const std::string& where, std::string* error);
    void Initialize() override;

    const PriceData* GetPriceData(BGType bgType) const;
    const PriceData* GetPriceData(SkinType skinType) const;
    const PriceData* GetPriceData(ShopItemType itemType) const;

private:
    void Clear();

    std::map<ShopItemType, PriceData> m_itemPriceDataDictionary;
    std::map<SkinType, PriceData> m_skinPriceDataDictionary;
    std::map<BGType, PriceData> m_bgPriceDataDictionary;
};
