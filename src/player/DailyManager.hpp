// The daily attendance calendar. It keeps no calendar today: it takes its place in the start-up load
// list and loads at once.
#pragma once

#include "app/base/SceneSingleton.hpp"

class DailyManager : public SceneSingleton<DailyManager> {
public:
};
