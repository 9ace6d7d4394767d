// The game's window as the settings see it: full screen on or off (the same switch as F11), and
// whether losing the keyboard focus pauses the game (a minimised or hidden window always does).
// Headless runs and tests have none, or a fake; the windowed size is remembered by the window
// itself.
#pragma once

namespace platform {

class IWindow {
public:
    virtual ~IWindow() = default;
    virtual bool Fullscreen() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual void SetPauseWhenUnfocused(bool on) = 0;
};

}  // namespace platform
