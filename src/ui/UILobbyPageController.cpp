#include "ui/UILobbyPageController.hpp"

static const bool kRegistered = engine::RegisterComponent<UILobbyPageController>("UILobbyPageController");
