// PopupGateway: how the start-up, the game flow and the stage open popups without knowing the popup
// framework above them. The game's opener (the popup manager) is installed with the other links
// (see LinkTable.hpp); without one, Open answers false and the caller goes on as if the popup had been
// closed.
#pragma once

#include <functional>
#include <string>

#include "app/base/LinkTable.hpp"
#include "app/base/SceneSingleton.hpp"

struct PopupGateway : LinkTable<PopupGateway> {
    // Opens the popup registered under `popupName` with `parameters`; false when it cannot be shown.
    std::function<bool(const std::string& popupName, const Parameters& parameters)> OpenPopup;

    // Shows a short notice with the text of `wordCode` for `seconds` (0: the notice's own time). Kept
    // apart from OpenPopup: a notice is not a popup the flow waits on.
    std::function<void(const std::string& wordCode, float seconds)> ShowNotice;

    // Opens through the installed opener; false (and a log line) when no popup of that name can be
    // shown.
    static bool Open(const std::string& popupName, const Parameters& parameters = {});
    // Through the installed ShowNotice; nothing without one.
    static void Notice(const std::string& wordCode, float seconds = 0);
};
