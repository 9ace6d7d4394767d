// The clock-driven rules (heart refill, daily and weekly resets, race phases); its schedulers arrive with the player economy.
#pragma once

#include "app/SceneSingleton.hpp"

class UserScheduleManager : public SceneSingleton<UserScheduleManager> {
public:
};
