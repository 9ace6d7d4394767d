#include "player/UserResourceManager.hpp"

static const bool kRegistered = engine::RegisterComponent<UserResourceManager>("UserResourceManager");
