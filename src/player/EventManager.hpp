// The race event; its phases arrive with the live-features work.
#pragma once

#include "app/SceneSingleton.hpp"

class EventManager : public SceneSingleton<EventManager> {
public:
};
