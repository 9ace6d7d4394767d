#include "player/UserData.hpp"

#include <spdlog/spdlog.h>

#include "app/base/VariableManager.hpp"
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
    // The two lists share positions; a record where they disagree (hand-edited, or damaged in a way
    // that still parses) gets unknown days (−1) rather than losing scores.
    if (DateList.size() != ScoreList.size()) {
        spdlog::warn("UserData: {} scores but {} days; days evened up", ScoreList.size(), DateList.size());
        DateList.resize(ScoreList.size(), -1);
    }
}

nlohmann::ordered_json UserData::ToJson() const {
    return recordjson::WriteFields(*this);
}

void UserData::FromJson(const nlohmann::json& j) {
    recordjson::ReadFields(j, *this, "UserData");
}
