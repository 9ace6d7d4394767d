// The game's tuning constants. The code defaults below are what the component holds before the start
// scene's values are applied; the scene sets the rest. Nothing writes these at run time.
#pragma once

#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"

class VariableManager : public SceneSingleton<VariableManager> {
public:
    float RotateItemTime = 0;
    float RotateItemSensitivity = 0;
    int DefaultItemCount_NicknameChange = 0;
    int DefaultItemCount_Rotate = 0;
    int DefaultItemCount_Burst = 0;
    int DefaultItemCount_Change = 0;
    int HeartMaxCount = 0;
    int HeartRefillTime = 0;
    int GoldRefillCount = 0;
    int AdsEarnedRatio = 2;
    int EventRaceStartCondition = 3;
    int EventRaceWaitTime = 86400;
    int EventRaceStartTime = 86400;
    int EventRaceRunningTime = 259200;
    int EventRaceEndTime = 86400;
    std::vector<RewardInfo> EventRaceRewardInfos;
    RewardType UpdateRewardType = RewardType::Gold_01;
    int UpdateRewardCount = 100;
    int FruitRefillCount = 30;
    bool InAppReview = false;
    bool GameEndReview = false;
};
