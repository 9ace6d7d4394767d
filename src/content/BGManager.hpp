// The background catalogue and stage templates; it arrives with the stage work.
#pragma once

#include "app/SceneSingleton.hpp"

class BGManager : public SceneSingleton<BGManager> {
public:
};
