#include "player/DailyManager.hpp"

static const bool kRegistered = engine::RegisterComponent<DailyManager>("DailyManager");
