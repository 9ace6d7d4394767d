// Small enumerations and records shared across the game. Enumerations are 32-bit; their member names
// appear verbatim in analytics texts and as map keys in stored records.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Template.hpp"

enum class GameStep : int32_t { Loading = 0, Main = 1, InGame = 2, GameEnd = 3 };

enum class RewardType : int32_t {
    None = -1,
    Rotate = 0,
    Burst = 1,
    Change = 2,
    Skin = 3,
    Gold_01 = 4,
    Gold_02 = 5,
    Gold_03 = 6,
    Gold_04 = 7,
};

enum class ItemType : int32_t { Rotate = 0, Burst = 1, Change = 2, NicknameChange = 3 };

// The player's A/B test group.
enum class Mode : int32_t { A = 0, B = 1, C = 2, D = 3 };

struct RewardInfo {
    ::RewardType RewardType = ::RewardType::None;
    int32_t RewardCount = 0;
    bool operator==(const RewardInfo&) const = default;
};

VDD_ENUM_NAMES(GameStep, {{"Loading", GameStep::Loading},
                          {"Main", GameStep::Main},
                          {"InGame", GameStep::InGame},
                          {"GameEnd", GameStep::GameEnd}});
VDD_ENUM_NAMES(RewardType, {{"None", RewardType::None},
                            {"Rotate", RewardType::Rotate},
                            {"Burst", RewardType::Burst},
                            {"Change", RewardType::Change},
                            {"Skin", RewardType::Skin},
                            {"Gold_01", RewardType::Gold_01},
                            {"Gold_02", RewardType::Gold_02},
                            {"Gold_03", RewardType::Gold_03},
                            {"Gold_04", RewardType::Gold_04}});
VDD_ENUM_NAMES(ItemType, {{"Rotate", ItemType::Rotate},
                          {"Burst", ItemType::Burst},
                          {"Change", ItemType::Change},
                          {"NicknameChange", ItemType::NicknameChange}});
VDD_ENUM_NAMES(Mode, {{"A", Mode::A}, {"B", Mode::B}, {"C", Mode::C}, {"D", Mode::D}});

// Templates write a reward as {"RewardType": "Gold_04", "RewardCount": 500}; the type may be a number.
void from_json(const nlohmann::json& j, RewardInfo& r);
void to_json(nlohmann::json& j, const RewardInfo& r);
