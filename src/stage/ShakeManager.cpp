#include "stage/ShakeManager.hpp"

static const bool kRegistered = engine::RegisterComponent<ShakeManager>("ShakeManager");
