// Local notifications. It schedules none today: it takes its place in the start-up load list and
// loads at once.
#pragma once

#include "app/base/SceneSingleton.hpp"

class NotificationManager : public SceneSingleton<NotificationManager> {
public:
};
