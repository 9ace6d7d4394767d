// UILobbyPage: one page of the lobby strip (Shop, Skin, Home, Rank), and the base of the pages that
// have content of their own.
//
// The lobby calls, in this order over a run: Initialize once at start-up, OnLoad once while the
// managers load, OnEnter every time the lobby is entered, and OnFocus every time a scroll onto the
// page completes (the instant placement on entry counts). All four do nothing here.
#pragma once

#include "engine/Template.hpp"

class UILobbyPage : public engine::Component {
public:
    virtual void Initialize() {}
    virtual void OnLoad() {}
    virtual void OnEnter() {}
    virtual void OnFocus() {}
};
