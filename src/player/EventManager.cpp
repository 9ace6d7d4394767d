#include "player/EventManager.hpp"

static const bool kRegistered = engine::RegisterComponent<EventManager>("EventManager");
