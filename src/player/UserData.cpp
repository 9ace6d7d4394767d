#include "player/UserData.hpp"

#include "app/VariableManager.hpp"
#include "player/RecordJson.hpp"

void UserData::Initialize() {
    WeeklyWorldRank = -1;
    WeeklyNationalRank = -1;
    DailyWorldRank = -1;
    DailyNationalRank = -1;
}

void UserData::AfterLoad() {
    // The remotely tuned values start from the scene's every time; the remote configuration may then
    // overwrite them during start-up.
    if (auto* vars = VariableManager::Instance()) {
        FruitRefillCount = vars->FruitRefillCount;
        InAppReview = vars->InAppReview;
        GameEndReview = vars->GameEndReview;
    }
}

nlohmann::ordered_json UserData::ToJson() const {
    using namespace recordjson;
    nlohmann::ordered_json j;
    j["Mode"] = Num(Mode);
    j["InAppReview"] = InAppReview;
    j["GameEndReview"] = GameEndReview;
    j["FruitRefillCount"] = FruitRefillCount;
    j["UserName"] = Text(UserName);
    j["ContryCode"] = Text(ContryCode);
    j["Review"] = Review;
    j["CumulativeScore"] = CumulativeScore;
    j["CumulativeGameSet"] = CumulativeGameSet;
    j["CumulativeGoldCount"] = CumulativeGoldCount;
    j["CumulativeWatermelonCount"] = CumulativeWatermelonCount;
    j["TotalScoreRank"] = TotalScoreRank;
    j["TotalScore"] = TotalScore;
    j["TotalWatermelonRank"] = TotalWatermelonRank;
    j["TotalWatermelonCount"] = TotalWatermelonCount;
    j["WeeklyRankResetTime"] = WeeklyRankResetTime;
    j["WeeklyWorldRank"] = WeeklyWorldRank;
    j["WeeklyNationalRank"] = WeeklyNationalRank;
    j["WeeklyMyBestScore"] = WeeklyMyBestScore;
    j["DailyRankResetTime"] = DailyRankResetTime;
    j["DailyWorldRank"] = DailyWorldRank;
    j["DailyNationalRank"] = DailyNationalRank;
    j["DailyMyBestScore"] = DailyMyBestScore;
    j["ScoreList"] = ScoreList;
    j["DateList"] = DateList;
    return j;
}

void UserData::FromJson(const nlohmann::json& j) {
    using recordjson::Read;
    if (!j.is_object()) throw std::invalid_argument("UserData must be a JSON object");
    Read(j, "Mode", Mode);
    Read(j, "InAppReview", InAppReview);
    Read(j, "GameEndReview", GameEndReview);
    Read(j, "FruitRefillCount", FruitRefillCount);
    Read(j, "UserName", UserName);
    Read(j, "ContryCode", ContryCode);
    Read(j, "Review", Review);
    Read(j, "CumulativeScore", CumulativeScore);
    Read(j, "CumulativeGameSet", CumulativeGameSet);
    Read(j, "CumulativeGoldCount", CumulativeGoldCount);
    Read(j, "CumulativeWatermelonCount", CumulativeWatermelonCount);
    Read(j, "TotalScoreRank", TotalScoreRank);
    Read(j, "TotalScore", TotalScore);
    Read(j, "TotalWatermelonRank", TotalWatermelonRank);
    Read(j, "TotalWatermelonCount", TotalWatermelonCount);
    Read(j, "WeeklyRankResetTime", WeeklyRankResetTime);
    Read(j, "WeeklyWorldRank", WeeklyWorldRank);
    Read(j, "WeeklyNationalRank", WeeklyNationalRank);
    Read(j, "WeeklyMyBestScore", WeeklyMyBestScore);
    Read(j, "DailyRankResetTime", DailyRankResetTime);
    Read(j, "DailyWorldRank", DailyWorldRank);
    Read(j, "DailyNationalRank", DailyNationalRank);
    Read(j, "DailyMyBestScore", DailyMyBestScore);
    Read(j, "ScoreList", ScoreList);
    Read(j, "DateList", DateList);
}
