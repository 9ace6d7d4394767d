#include "services/LeaderboardManager.hpp"

#include <spdlog/spdlog.h>

// Until the client talks to the service, every request answers its failure report at once, so the
// callers' failure paths are the ones that run.

void LeaderboardManager::Initialize() {
    SceneSingleton<LeaderboardManager>::Initialize();
}

void LeaderboardManager::Load(std::function<void()> complete) {
    InitUserInfo();
    complete();
}

void LeaderboardManager::InitUserInfo() {}

void LeaderboardManager::ChangeUserName(const std::string& name, ChangeNameResult sendResult) {
    userInfo.UserName = name;
    if (sendResult) sendResult(0);
}

void LeaderboardManager::RequestSendScore(int32_t, int32_t, ScoreType, SendScoreResult sendResult) {
    if (sendResult) sendResult(0, 0, 0);
}

void LeaderboardManager::RequestSendTotalScore(RegionType type, int32_t,
                                               SendTotalScoreResult resultCallback) {
    if (type != RegionType::Score && type != RegionType::Vexa) {
        spdlog::warn("Send TotalScore Type Error {}", engine::EnumName(type));
        return;
    }
    if (resultCallback) resultCallback(0, type, 0, 0);
}

void LeaderboardManager::RequestGetMyRank(RegionType region, PeriodType, MyRankResult sendResult) {
    if (sendResult) sendResult(region, "", 0, 0);
}

void LeaderboardManager::RequestGetRankListTop(int32_t, RegionType region, PeriodType,
                                               RankListResult sendResult) {
    if (sendResult) sendResult(region, "", std::nullopt);
}

void LeaderboardManager::RequestGetMyRankList(int32_t, RegionType region, PeriodType,
                                              RankListResult sendResult) {
    if (sendResult) sendResult(region, "", std::nullopt);
}

const QuillonGetRankInfo* LeaderboardManager::GetRankInfo(PeriodType periodType, RegionType regionType,
                                                          bool topRank) const {
    const auto period = m_rankInfoDictionary.find(periodType);
    if (period == m_rankInfoDictionary.end()) return nullptr;
    const auto region = period->second.find(regionType);
    if (region == period->second.end()) return nullptr;
    const auto list = region->second.find(topRank);
    return list == region->second.end() ? nullptr : &list->second;
}

void LeaderboardManager::ResetRankInfo(PeriodType periodType) {
    m_rankInfoDictionary.erase(periodType);
}

static const bool kRegistered = engine::RegisterComponent<LeaderboardManager>("LeaderboardManager");
