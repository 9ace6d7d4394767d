// LinkTable: the one way a lower layer calls into a higher one.
//
// A layer that must reach a part it cannot include (the stage telling the HUD a new score, the player
// records telling the status bar the gold changed, the game flow opening a popup) declares a table of
// std::function fields in its own folder:
//
//     struct StageLinks : LinkTable<StageLinks> { std::function<void(int32_t)> SetScore; ... };
//
// and calls through it (`CallLink(StageLinks::Get().SetScore, total)`, or a static Call* helper of the
// table when the call has a default of its own).
//
// Rules:
// - An empty field is a valid state: the call does nothing or answers its documented "none", so a
//   test scene, a tool or the sandbox runs without the parts above it.
// - The game's receivers are installed in one place, app/GameLinks.cpp (InstallGameLinks, run at
//   start-up). Each installed field looks its receiver up when it is called (a manager, or the screen
//   published by its Initialize), so no screen installs or removes anything and nothing dangles.
// - Tests replace a field with `Get().Field = ...`; Reset() (or links::ResetAll()) puts back what was
//   installed. The test bed installs the game's links and resets every table for each test.
// - Fields must not throw: they run inside the caller's operation.
// - Main thread only, like everything the frame loop runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace links {

// Every table that has been touched, so the test bed can reset them all at once.
void RegisterReset(void (*reset)());
void ResetAll();

}  // namespace links

template <class T>
struct LinkTable {
    // The table in use.
    static T& Get() {
        static T& table = Make();
        return table;
    }
    // Installs `table` as what Reset returns to, and puts it in use.
    static void Install(T table) {
        Installed() = std::move(table);
        Get() = Installed();
    }
    // Drops every replacement a test made: back to what was installed.
    static void Reset() { Get() = Installed(); }

private:
    static T& Installed() {
        static T installed;
        return installed;
    }
    static T& Make() {
        static T table;
        links::RegisterReset(&LinkTable::Reset);
        return table;
    }
};

// Calls `link` with `args` when it is set.
template <class Link, class... Args>
void CallLink(const Link& link, Args&&... args) {
    if (link) link(std::forward<Args>(args)...);
}
