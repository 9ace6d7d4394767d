// Camera shakes; they arrive with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class ShakeManager : public SceneSingleton<ShakeManager> {
public:
};
