#include "stage/EffectManager.hpp"

static const bool kRegistered = engine::RegisterComponent<EffectManager>("EffectManager");
