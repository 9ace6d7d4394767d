// The screen root of the lobby (its four swipeable pages arrive with the lobby work).
#pragma once

#include "ui/IUIRoot.hpp"

class UILobbyPageController : public UIRoot<UILobbyPageController> {
public:
    std::optional<GameStep> ScreenStep() const override { return GameStep::Main; }
    // Lays the pages out again for the current interface area (the banner area calls it when the
    // area changes).
    void SetSize() {}
};
