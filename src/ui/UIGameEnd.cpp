#include "ui/UIGameEnd.hpp"

static const bool kRegistered = engine::RegisterComponent<UIGameEnd>("UIGameEnd");
