// The player's spendable resources (an important record): coins, hearts, items and the coins still
// flying to the counter.
//
// DelayedAddGoldDictionary holds, per effect id, coins that were granted but whose fly-in effect has
// not arrived yet. They belong to the player from the moment they are granted: they are stored with
// the record and credited when the effect arrives or at the next lobby entry, whichever comes first.
// GoldRefillNextTime and DelayedAddGold are kept for the stored form only and are always 0.
#pragma once

#include <cstdint>
#include <map>

#include "app/base/GameTypes.hpp"
#include "services/SaveData.hpp"

class UserResourceData : public SaveData {
public:
    int32_t Gold = 0;
    int32_t GoldRefillCount = 0;
    int32_t GoldRefillNextTime = 0;
    int32_t DailyResetTime = 0;  // a day number
    int32_t DelayedAddGold = 0;
    std::map<int32_t, int32_t> DelayedAddGoldDictionary;
    int32_t Heart = 0;
    int32_t HeartRefillStartTime = 0;  // a clock value
    std::map<ItemType, int32_t> ItemCountDictionary;

    // Hearts full, today's coin gifts, and the scene's starting items.
    void Initialize() override;
    std::string TypeName() const override { return "UserResourceData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("Gold", s.Gold);
        visit("GoldRefillCount", s.GoldRefillCount);
        visit("GoldRefillNextTime", s.GoldRefillNextTime);
        visit("DailyResetTime", s.DailyResetTime);
        visit("DelayedAddGold", s.DelayedAddGold);
        visit("DelayedAddGoldDictionary", s.DelayedAddGoldDictionary);
        visit("Heart", s.Heart);
        visit("HeartRefillStartTime", s.HeartRefillStartTime);
        visit("ItemCountDictionary", s.ItemCountDictionary);
    }
};
