#include "services/LeaderboardManager.hpp"

static const bool kRegistered = engine::RegisterComponent<LeaderboardManager>("LeaderboardManager");
