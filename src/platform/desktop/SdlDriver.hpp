// The desktop driver: owns the SDL window and renderer and feeds the runtime once a frame.
//
// Wiring, from the main loop (the driver must outlive the runtime's hooks):
//     runtime.AddFrameStartHook([&] { driver.PumpEvents(runtime); });
//     runtime.AddRenderHook([&] { driver.Present(); });
//     while (!runtime.QuitRequested()) runtime.Tick(driver.NextFrameDelta());
//
// Rules:
// - The game's view is the largest 9:16 rectangle centred in the renderer's output (pixels, high-DPI
//   aware); the rest is black bars. runtime.screen() always describes that rectangle, safe area = all.
// - Pointer positions are view pixels, origin bottom left, y up. The left mouse button is finger 0,
//   touch fingers 1, 2, ...; the events SDL synthesises from one for the other are dropped, so a
//   finger never counts twice.
// - The app is paused while its window is minimised or unfocused (unfocused only while
//   SetPauseWhenUnfocused is on, the default); pause and resume are sent on change only, and a pause cancels
//   the touches in progress. Paused, the loop wakes ten times a second (or on an event) and a minimised or
//   hidden window presents nothing.
// - Headless (tests, tools): the dummy video driver unless SDL_VIDEODRIVER says otherwise, no window,
//   a software renderer onto HeadlessSurface(), a fixed frame delta and no sleeping; window.json is
//   neither read nor written.
// - The desktop window remembers its windowed size, position and fullscreen state (F11) in
//   <stateDir>/window.json; a damaged or off-screen file is ignored with one log line.
// Nothing here throws; failures answer false and log one line.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "platform/Window.hpp"
#include "platform/desktop/TouchFolder.hpp"

namespace platform {

struct SdlDriverOptions {
    bool headless = false;
    double fixedDelta = 1.0 / 60;
    int width = 540, height = 960;  // window size in points (headless: surface pixels)
    std::string stateDir;
    bool vsync = true;
    std::string title = "Vexa Dorrin Dorrin";
};

// The largest 9:16 rectangle centred in an output of outW x outH pixels; empty for an empty output.
SDL_Rect ComputeContentRect(int outW, int outH);

// A point in window coordinates (points) to view pixels (bottom left, y up), for a window of winW x winH
// points drawn at outW x outH pixels with the view at `content` (output pixels, top left).
engine::Vector2 WindowToView(float x, float y, int winW, int winH, int outW, int outH,
                             const SDL_Rect& content);

// How long to sleep after a frame that took `elapsed` seconds, presenting included, to hold
// `targetFrameRate` (none or negative: 60). With vsync a present that waited is trusted; a frame far
// shorter than the target (under 1 / (1.5 x target)) shows the wait was not honoured.
double FramePacingSleep(double elapsed, int targetFrameRate, bool vsync);

class SdlDriver final : public IWindow {
public:
    SdlDriver() = default;
    ~SdlDriver() { Close(); }
    SdlDriver(const SdlDriver&) = delete;
    SdlDriver& operator=(const SdlDriver&) = delete;

    bool Open(const SdlDriverOptions& options);
    void Close();
    bool IsOpen() const { return m_open; }

    // Start of each frame: input, window changes, focus, pause and quit into `runtime`.
    void PumpEvents(engine::Runtime& runtime);
    // Render hook: bars black, the view in the clear colour, then whatever SetContentDraw draws, shown.
    // With `parts` (view pixels, top left origin, covering what is drawn again) nothing is cleared
    // first and only those parts are shown anew: the rest keeps the last frame (see RetainsFrame); the
    // content draw clears what it draws again. Each part goes to the display on its own, so two
    // small parts far apart do not send everything between them.
    void Present(const SDL_Rect* parts = nullptr, int count = 1);
    // The renderer's output keeps its pixels between presents (SDL's software renderer draws into
    // the window's own bitmap), so a frame may draw only what changed.
    bool RetainsFrame() const { return m_retains; }
    // Real seconds for the next Tick (headless: the fixed delta at once), pacing the loop. A frame
    // that presented nothing waits for the next frame's time in SDL_WaitEventTimeout, so input
    // that arrives meanwhile is taken at once.
    double NextFrameDelta();
    // The window's pixels are stale (opened, exposed, resized, shown again): the next frame must be
    // presented even if nothing in the game changed. Present clears it.
    bool NeedsRedraw() const { return m_needsRedraw; }
    // Events taken from the window so far (input, focus, exposure): a count that moves means
    // someone is there.
    uint64_t EventCount() const { return m_eventCount; }

    void SetClearColor(engine::Color color) { m_clearColor = color; }
    // Called by Present after clearing, with the viewport set to the view; the render module's seam.
    using ContentDraw = std::function<void(SDL_Renderer* renderer, const SDL_Rect& content)>;
    void SetContentDraw(ContentDraw draw) { m_contentDraw = std::move(draw); }

    SDL_Renderer* Renderer() const { return m_renderer; }
    SDL_Window* Window() const { return m_window; }
    // Headless only: the pixels Present drew into (ARGB8888); none on the desktop.
    SDL_Surface* HeadlessSurface() const { return m_surface; }
    // The view inside the renderer's output, in output pixels, top left origin.
    SDL_Rect ContentRect() const { return m_content; }
    bool Paused() const { return !m_active; }
    // The window is minimised or hidden: the game is in the background (unfocused is not enough).
    bool Hidden() const { return m_minimized; }
    bool Fullscreen() const override;
    void SetFullscreen(bool on) override;
    void SetPauseWhenUnfocused(bool on) override { m_pauseWhenUnfocused = on; }
    // Brings the window back and to the front, shown and restored if minimised (a reminder was
    // clicked, or a second start asked for it); nothing headless.
    void Raise();

private:
    struct WindowState {
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        int width = 540, height = 960;
        bool fullscreen = false;
    };

    bool OpenHeadless();
    bool OpenWindow();
    void Teardown();
    void RefreshLayout();
    void WriteScreen(engine::Runtime& runtime);
    float Dpi() const;
    void HandleEvent(const SDL_Event& e, engine::Runtime& runtime);
    void HandleWindowEvent(const SDL_WindowEvent& e, engine::Runtime& runtime);
    void HandleKey(const SDL_KeyboardEvent& e, engine::Runtime& runtime);
    void ApplyActivity(engine::Runtime& runtime);
    void ToggleFullscreen();
    bool m_pauseWhenUnfocused = true;
    void RememberWindowedGeometry();
    bool LoadWindowState(WindowState& out) const;
    void SaveWindowState();
    std::string WindowStatePath() const;
    engine::Vector2 MouseToView(int x, int y) const;
    engine::Vector2 FingerToView(float x, float y) const;

    SdlDriverOptions m_options;
    bool m_open = false;
    bool m_setDriverHint = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;
    bool m_vsyncActive = false;
    bool m_retains = false;

    int m_winW = 0, m_winH = 0, m_outW = 0, m_outH = 0;
    SDL_Rect m_content{0, 0, 0, 0};
    bool m_layoutKnown = false;
    bool m_screenPending = false;  // the runtime has not yet seen the current layout

    bool m_focused = true;
    bool m_minimized = false;
    bool m_active = true;

    WindowState m_state;
    bool m_stateDirty = false;
    uint64_t m_stateChangedAt = 0;
    bool m_saveWarned = false;

    TouchFolder m_touches;
    FingerIds m_fingerIds;
    engine::Vector2 m_pointer;

    bool m_needsRedraw = true;
    bool m_presented = false;  // since the last NextFrameDelta

    int m_targetFrameRate = 60;
    uint64_t m_lastCounter = 0;

    engine::Color m_clearColor = engine::Color::black();
    ContentDraw m_contentDraw;
    uint64_t m_eventCount = 0;
    std::vector<SDL_Rect> m_shown;  // a partial present's parts in window pixels, kept between frames
};

}  // namespace platform
