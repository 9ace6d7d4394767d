// The daily attendance calendar; its rules arrive with the attendance work.
#pragma once

#include "app/base/SceneSingleton.hpp"

class DailyManager : public SceneSingleton<DailyManager> {
public:
};
