// The fruit-skin and background catalogues' keys. The member names are used verbatim in analytics
// texts, table sheets and stored records; the numbers are what the player records store, so they
// never change once shipped (Fruit_US sits apart at 100 for that reason).
#pragma once

#include <cstdint>

#include "engine/Template.hpp"

enum class SkinType : int32_t {
    Fruit = 0,
    Animal = 1,
    Dessert = 2,
    Halloween = 3,
    Planet = 4,
    Slime = 5,
    Winter = 6,
    Fruit_US = 100,
};

enum class BGType : int32_t {
    Kitchen = 0,
    Mountain = 1,
    Fernwick = 2,
    Halloween = 3,
    Space = 4,
    Dessert = 5,
    Tessaly = 6,
    Winter = 7,
    KitchenAds = 8,
};

VDD_ENUM_NAMES(SkinType, {{"Fruit", SkinType::Fruit},
                          {"Animal", SkinType::Animal},
                          {"Dessert", SkinType::Dessert},
                          {"Halloween", SkinType::Halloween},
                          {"Planet", SkinType::Planet},
                          {"Slime", SkinType::Slime},
                          {"Winter", SkinType::Winter},
                          {"Fruit_US", SkinType::Fruit_US}});
VDD_ENUM_NAMES(BGType, {{"Kitchen", BGType::Kitchen},
                        {"Mountain", BGType::Mountain},
                        {"Fernwick", BGType::Fernwick},
                        {"Halloween", BGType::Halloween},
                        {"Space", BGType::Space},
                        {"Dessert", BGType::Dessert},
                        {"Tessaly", BGType::Tessaly},
                        {"Winter", BGType::Winter},
                        {"KitchenAds", BGType::KitchenAds}});
