/*
 * Registers the plain lobby page, which adds no template fields.
 */
#include "ui/UILobbyPage.hpp"

static const bool kRegistered = engine::RegisterComponent<UILobbyPage>("UILobbyPage");
