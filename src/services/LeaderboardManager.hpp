// The leaderboard client as the game flow and the ranking screens call it.
//
// No client talks to the game services today: every submission is answered with the
// client's own failure report (rank 0, score 0, total 0; a lifetime board: result 0), at once, so the
// callers' failure paths are the ones that run. Nothing is sent.
#pragma once

#include <cstdint>
#include <functional>

#include "app/base/SceneSingleton.hpp"
#include "engine/Template.hpp"

enum class ScoreType : int32_t { Set = 0, Inc = 1 };
enum class RegionType : int32_t { All = 0, Country = 1, Score = 2, Vexa = 3 };
enum class PeriodType : int32_t { Monthly = 0, Weekly = 1, Total = 2 };

// The lobby's rank tabs (the "weekly" tabs show the service period Monthly, the "daily" ones Weekly).
enum class RankTabType : int32_t {
    None = -1,
    Weekly_World = 0,
    Weekly_National = 1,
    Daily_World = 2,
    Daily_National = 3,
    Total_Score = 4,
    Total_Watermelon = 5,
};

class LeaderboardManager : public SceneSingleton<LeaderboardManager> {
public:
    using SendScoreResult = std::function<void(int32_t rank, int32_t scoreResult, int32_t totalUserCount)>;
    using SendTotalScoreResult =
        std::function<void(int32_t result, RegionType type, int32_t rank, int32_t score)>;

    // Sends a finished game's score to the daily and weekly boards.
    virtual void RequestSendScore(int32_t score, int32_t updateType, ScoreType type,
                                  SendScoreResult sendResult);
    // Adds a finished game's amount to a lifetime board; `type` must be Score or Vexa.
    virtual void RequestSendTotalScore(RegionType type, int32_t score, SendTotalScoreResult resultCallback);
};

VDD_ENUM_NAMES(ScoreType, {{"Set", ScoreType::Set}, {"Inc", ScoreType::Inc}});
VDD_ENUM_NAMES(RegionType, {{"All", RegionType::All},
                            {"Country", RegionType::Country},
                            {"Score", RegionType::Score},
                            {"Vexa", RegionType::Vexa}});
