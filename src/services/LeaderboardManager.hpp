// The leaderboard client; it arrives with the leaderboard work.
#pragma once

#include "app/SceneSingleton.hpp"

class LeaderboardManager : public SceneSingleton<LeaderboardManager> {
public:
};
