/*
 * Registers the component under the name "VariableManager" and ties each listed member to a text
 * key, so that scene values can be written into it. The call is the initialiser of a file-level
 * constant, so it runs during static initialisation.
 */
#include "app/base/VariableManager.hpp"

static const bool kRegistered = engine::RegisterComponent<VariableManager>("VariableManager", [](auto& t) {
    using V = VariableManager;
    // The key is plain text while the member pointer is checked by the compiler. Renaming a member
    // therefore forces a change to the pointer but not to the string, and scene data follows the
    // string.
    t.Field("RotateItemTime", &V::RotateItemTime)
        .Field("RotateItemSensitivity", &V::RotateItemSensitivity)
        .Field("DefaultItemCount_NicknameChange", &V::DefaultItemCount_NicknameChange)
        .Field("DefaultItemCount_Rotate", &V::DefaultItemCount_Rotate)
        .Field("DefaultItemCount_Burst", &V::DefaultItemCount_Burst)
        .Field("DefaultItemCount_Change", &V::DefaultItemCount_Change)
        .Field("HeartMaxCount", &V::HeartMaxCount)
        .Field("HeartRefillTime", &V::HeartRefillTime)
        .Field("GoldRefillCount", &V::GoldRefillCount)
        .Field("AdsEarnedRatio", &V::AdsEarnedRatio)
        .Field("EventRaceStartCondition", &V::EventRaceStartCondition)
        .Field("EventRaceWaitTime", &V::EventRaceWaitTime)
        .Field("EventRaceStartTime", &V::EventRaceStartTime)
        .Field("EventRaceRunningTime", &V::EventRaceRunningTime)
        .Field("EventRaceEndTime", &V::EventRaceEndTime)
        .Field("EventRaceRewardInfos", &V::EventRaceRewardInfos)
        .Field("UpdateRewardType", &V::UpdateRewardType)
        .Field("UpdateRewardCount", &V::UpdateRewardCount)
        .Field("FruitRefillCount", &V::FruitRefillCount)
        .Field("InAppReview", &V::InAppReview)
        .Field("GameEndReview", &V::GameEndReview);
});
