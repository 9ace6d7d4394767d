#include "content/SoundManager.hpp"

static const bool kRegistered = engine::RegisterComponent<SoundManager>("SoundManager");
