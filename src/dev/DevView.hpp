// DevView: the --page and --popup options: once start-up has reached the lobby, scroll to a lobby
// page and open a popup by class name, so a screen can be looked at (and saved with --screenshot)
// without clicking through. An unknown page or popup is logged and ignored.
#pragma once

#include <string>

namespace engine {
class Runtime;
}

class DevView {
public:
    struct Options {
        std::string page;   // "shop", "skin", "home" or "rank" (any case); empty: stay on Home
        std::string popup;  // a popup class name such as "UIPopup_Profile"; empty: none
    };
    // Watches the runtime's frames; does nothing once both are done or when neither was asked for.
    static void Attach(engine::Runtime& runtime, Options options);
    // The lobby page of a page name, or -1.
    static int PageIndex(const std::string& page);
};
