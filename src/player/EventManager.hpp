// The race event; its phases arrive with the live-features work.
#pragma once

#include "app/base/SceneSingleton.hpp"

class EventManager : public SceneSingleton<EventManager> {
public:
};
