// The player's profile, scores and ranks (an important record: written on the fast cadence).
//
// Ranks of −1 mean "no rank yet"; the best scores are −1 after a reset. ScoreList holds the final
// score of every finished game, highest first, and DateList the day number of each at the same
// position; the two grow together without limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "services/SaveData.hpp"

class UserData : public SaveData {
public:
    ::Mode Mode = ::Mode::A;
    bool InAppReview = false;
    bool GameEndReview = false;
    int32_t FruitRefillCount = 0;
    std::optional<std::string> UserName;
    std::optional<std::string> ContryCode;
    bool Review = false;
    int32_t CumulativeScore = 0;
    int32_t CumulativeGameSet = 0;
    int32_t CumulativeGoldCount = 0;
    int32_t CumulativeWatermelonCount = 0;
    int32_t TotalScoreRank = 0;
    int32_t TotalScore = 0;
    int32_t TotalWatermelonRank = 0;
    int32_t TotalWatermelonCount = 0;
    int32_t WeeklyRankResetTime = 0;
    int32_t WeeklyWorldRank = -1;
    int32_t WeeklyNationalRank = -1;
    int32_t WeeklyMyBestScore = 0;
    int32_t DailyRankResetTime = 0;
    int32_t DailyWorldRank = -1;
    int32_t DailyNationalRank = -1;
    int32_t DailyMyBestScore = 0;
    std::vector<int32_t> ScoreList;
    std::vector<int32_t> DateList;

    void Initialize() override;
    void AfterLoad() override;
    std::string TypeName() const override { return "UserData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("Mode", s.Mode);
        visit("InAppReview", s.InAppReview);
        visit("GameEndReview", s.GameEndReview);
        visit("FruitRefillCount", s.FruitRefillCount);
        visit("UserName", s.UserName);
        visit("ContryCode", s.ContryCode);
        visit("Review", s.Review);
        visit("CumulativeScore", s.CumulativeScore);
        visit("CumulativeGameSet", s.CumulativeGameSet);
        visit("CumulativeGoldCount", s.CumulativeGoldCount);
        visit("CumulativeWatermelonCount", s.CumulativeWatermelonCount);
        visit("TotalScoreRank", s.TotalScoreRank);
        visit("TotalScore", s.TotalScore);
        visit("TotalWatermelonRank", s.TotalWatermelonRank);
        visit("TotalWatermelonCount", s.TotalWatermelonCount);
        visit("WeeklyRankResetTime", s.WeeklyRankResetTime);
        visit("WeeklyWorldRank", s.WeeklyWorldRank);
        visit("WeeklyNationalRank", s.WeeklyNationalRank);
        visit("WeeklyMyBestScore", s.WeeklyMyBestScore);
        visit("DailyRankResetTime", s.DailyRankResetTime);
        visit("DailyWorldRank", s.DailyWorldRank);
        visit("DailyNationalRank", s.DailyNationalRank);
        visit("DailyMyBestScore", s.DailyMyBestScore);
        visit("ScoreList", s.ScoreList);
        visit("DateList", s.DateList);
    }
};
