#include "content/BGManager.hpp"

static const bool kRegistered = engine::RegisterComponent<BGManager>("BGManager");
