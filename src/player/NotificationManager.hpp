// Local notifications; scheduling arrives with the notification work.
#pragma once

#include "app/base/SceneSingleton.hpp"

class NotificationManager : public SceneSingleton<NotificationManager> {
public:
};
