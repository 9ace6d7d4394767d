#include "services/LeaderboardManager.hpp"

#include <spdlog/spdlog.h>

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

static const bool kRegistered = engine::RegisterComponent<LeaderboardManager>("LeaderboardManager");
