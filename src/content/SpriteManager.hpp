// Sprite atlases by name; it arrives with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class SpriteManager : public SceneSingleton<SpriteManager> {
public:
};
