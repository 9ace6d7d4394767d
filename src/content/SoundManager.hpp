// Music and sound effects; it arrives with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class SoundManager : public SceneSingleton<SoundManager> {
public:
};
