// Turns rewards into resource changes; its operations arrive with the player economy.
#pragma once

#include "app/SceneSingleton.hpp"

class UserResourceManager : public SceneSingleton<UserResourceManager> {
public:
};
