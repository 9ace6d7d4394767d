#include "player/UserScheduleManager.hpp"

static const bool kRegistered = engine::RegisterComponent<UserScheduleManager>("UserScheduleManager");
