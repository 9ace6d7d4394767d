#include "content/SpriteManager.hpp"

static const bool kRegistered = engine::RegisterComponent<SpriteManager>("SpriteManager");
