// Local notifications; scheduling arrives with the notification work.
#pragma once

#include "app/SceneSingleton.hpp"

class NotificationManager : public SceneSingleton<NotificationManager> {
public:
};
