#include "ui/UIInGame.hpp"

static const bool kRegistered = engine::RegisterComponent<UIInGame>("UIInGame");
