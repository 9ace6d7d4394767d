#include "player/NotificationManager.hpp"

static const bool kRegistered = engine::RegisterComponent<NotificationManager>("NotificationManager");
