// Starts the attribution service with the player's user key. The desktop build reports nothing yet.
#pragma once

#include "app/base/SceneSingleton.hpp"

class AttributionObjectScript : public SceneSingleton<AttributionObjectScript> {
public:
    void InitSDK(bool appTracking, bool isDebug) {}
};
