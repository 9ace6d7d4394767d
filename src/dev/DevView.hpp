// DevView: the --page and --popup options: once start-up has reached the lobby, scroll to a lobby
// page and open a popup by class name, so a screen can be looked at (and saved with --screenshot)
// without clicking through. An unknown page or popup is logged and ignored.
// --attendance and --race put the calendar and the race in a state first (for looking at their
// popups): "8" is day 8 with the days before it claimed, "8+" day 8 claimed too; the race takes
// Start, Running (opponents spread along the track), Won or Lost (ended).
// --lineup starts a game and drops one fruit of every size into the container beside the one in the
// hand (for looking at the fruit art and their size marks); a --popup then opens in that game.
#pragma once

#include <string>

namespace engine {
class Runtime;
}

class DevView {
public:
    struct Options {
        std::string page;        // "shop", "skin", "home" or "rank" (any case); empty: stay on Home
        std::string popup;       // a popup class name such as "UIPopup_Profile"; empty: none
        std::string attendance;  // "DAY" or "DAY+"; empty: as saved
        std::string race;        // Start, Running, Won or Lost; empty: as saved
        bool lineup = false;     // a game with one fruit of every size
    };
    // Watches the runtime's frames; does nothing once both are done or when neither was asked for.
    static void Attach(engine::Runtime& runtime, Options options);
    // The lobby page of a page name, or -1.
    static int PageIndex(const std::string& page);
    // Puts the calendar and the race in the asked states; false (logged) for a value it cannot read.
    static bool ApplyEventStates(const Options& options);
    // Drops one fruit of every size into the stage in play, spread across the container; the count.
    static int DropLineup();
};
