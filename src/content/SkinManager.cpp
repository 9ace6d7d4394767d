#include "content/SkinManager.hpp"

static const bool kRegistered = engine::RegisterComponent<SkinManager>("SkinManager");
