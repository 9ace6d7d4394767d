// Pooled effects; the pool arrives with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class EffectManager : public SceneSingleton<EffectManager> {
public:
};
