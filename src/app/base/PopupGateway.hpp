// How the start-up and game flow open popups before (and without knowing) the popup framework.
// The interface layer installs the opener; until it does, Open answers false and the caller goes on
// as if the popup had been closed.
#pragma once

#include <functional>
#include <string>

#include "app/base/SceneSingleton.hpp"

struct PopupGateway {
    using Opener = std::function<bool(const std::string& popupName, const Parameters& parameters)>;
    static void Install(Opener opener);
    // Opens the popup registered under `popupName`; false when no popup of that name can be shown.
    static bool Open(const std::string& popupName, const Parameters& parameters = {});
};
