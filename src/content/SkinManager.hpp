// The fruit-skin catalogue; it arrives with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class SkinManager : public SceneSingleton<SkinManager> {
public:
};
