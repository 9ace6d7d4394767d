// The race event. It runs no phases today; the start scene holds it so the race's lookups find it.
#pragma once

#include "app/base/SceneSingleton.hpp"

class EventManager : public SceneSingleton<EventManager> {
public:
};
