/*
 * Connects an SDL window, or a memory surface in headless runs, to the engine runtime. Open builds
 * the window and its renderer; Close saves the window's place and takes them down. In between,
 * PumpEvents turns SDL's queue into the frame's input, Present draws through a content callback,
 * and NextFrameDelta waits out the rest of the frame, guided by whether Present showed anything.
 * Drawing, pointer positions and the size the game sees all rest on one centred 9:16 rectangle,
 * which RefreshLayout keeps current. Window moves are noted at first and written to the state
 * folder later.
 */
#include "platform/desktop/SdlDriver.hpp"

#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr int kMinWindowW = 270, kMinWindowH = 480;
// Larger than any display we expect; a bigger number in window.json is damage, not a monitor.
constexpr int kMaxWindowSide = 16384;
// At least this much of a remembered window must land on a display, or it could not be grabbed.
constexpr int kMinVisibleSide = 64;
// A drag sends a stream of moves; write the file once it has settled rather than on every one.
constexpr uint64_t kStateWriteDelayMs = 500;
// More than a frame's worth even for a 1000 Hz mouse; the rest waits for the next frame.
constexpr int kMaxEventsPerFrame = 512;
constexpr uint32_t kIdleWaitMs = 100;
constexpr const char* kStateFileName = "window.json";

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Finds the largest centred 9:16 rectangle in the output; the rest becomes bars. An output of
// 1920x1080 is too wide, so the height is kept and 607.5 rounds to a width of 608 at x 656. One of
// 1080x2400 is too tall and gives 1080x1920 at y 240. An empty output gives an empty rectangle,
// which WriteScreen and Present test for.
SDL_Rect ComputeContentRect(int outW, int outH) {
    if (outW <= 0 || outH <= 0) return {0, 0, 0, 0};
    // 64-bit products: no overflow whatever the output size.
    if (int64_t{outW} * 16 > int64_t{outH} * 9) {
        int w = std::max(1, static_cast<int>(std::lround(outH * 9.0 / 16.0)));
        return {(outW - w) / 2, 0, w, outH};
    }
    int h = std::max(1, static_cast<int>(std::lround(outW * 16.0 / 9.0)));
    h = std::min(h, outH);
    return {0, (outH - h) / 2, outW, h};
}

// Scales window units to output pixels, takes off the bars and turns y round, so the view's origin
// is the bottom left of the content. For a 540x960 window with a 1080x1920 output and no bars,
// (100, 200) becomes (200, 400) in pixels and (200, 1520) in the view. Nothing is clamped: a point
// on a bar gives a coordinate outside the content.
engine::Vector2 WindowToView(float x, float y, int winW, int winH, int outW, int outH,
                             const SDL_Rect& content) {
    const float sx = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
    const float sy = winH > 0 ? static_cast<float>(outH) / static_cast<float>(winH) : 1.0f;
    const float px = x * sx - static_cast<float>(content.x);
    const float py = y * sy - static_cast<float>(content.y);
    return {px, static_cast<float>(content.h) - py};
}

namespace {

// A GPU the X server's clients can drive: a render node (Mesa's drivers) or NVIDIA's device. A
// display without either (Xvfb, a remote session) offers only a GL that draws on the processor.
bool GraphicsDeviceVisible() {
    // With the error code a missing /dev/dri does not throw; the loop then has nothing to visit.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidia0", ec);
}

// Mesa's processor rasterisers name themselves in GL_RENDERER.
bool RasterisesOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Six letters match both "opengl" and "opengles2"; another kind of renderer has no GL context
    // to ask.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Fetched through SDL at run time, so this code need not link to OpenGL. The renderer must
    // already exist, because glGetString answers only with a current context.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    spdlog::info("SDL driver: OpenGL renderer is {}", name);
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
           std::strstr(name, "Software Rasterizer");
}

}  // namespace

double FramePacingSleep(double elapsed, int targetFrameRate, bool vsync) {
    const double target = targetFrameRate > 0 ? targetFrameRate : 60;
    if (!(elapsed >= 0)) elapsed = 0;
    if (vsync && elapsed >= 1.0 / (target * 1.5)) return 0;
    return std::max(0.0, 1.0 / target - elapsed);
}

bool SdlDriver::Open(const SdlDriverOptions& options) {
    if (m_open) {
        spdlog::error("SDL driver: Open called while already open; Close it first");
        return false;
    }
    if (options.width <= 0 || options.height <= 0 || !(options.fixedDelta > 0)) {
        spdlog::error("SDL driver: refusing a {}x{} window with a frame delta of {}", options.width,
                      options.height, options.fixedDelta);
        return false;
    }
    // The object can be opened again after Close, so touches, focus and layout from the last
    // window are reset here.
    m_options = options;
    m_focused = true;
    m_minimized = false;
    m_active = true;
    m_layoutKnown = false;
    m_stateDirty = false;
    m_saveWarned = false;
    m_touches = TouchFolder();
    m_fingerIds.Clear();
    m_pointer = {};

    // Tests and tools run without a display; an explicit SDL_VIDEODRIVER (offscreen, say) still wins.
    m_setDriverHint = false;
    if (options.headless && getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // Remembered so the hint is taken back on failure or in Teardown; a later Open with a
        // window would otherwise get the dummy driver as well.
        m_setDriverHint = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        spdlog::error("SDL driver: could not start video (driver '{}'): {}", wanted ? wanted : "default",
                      SDL_GetError());
        if (m_setDriverHint) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        m_setDriverHint = false;
        return false;
    }
    m_open = true;
    const bool ok = options.headless ? OpenHeadless() : OpenWindow();
    if (!ok) {
        Teardown();  // a half-open window has nothing worth remembering
        return false;
    }
    // Works out the content rectangle before the first frame and marks the screen size for the
    // first PumpEvents to hand over.
    RefreshLayout();
    // Started last, so the time spent making the window is not part of the first frame's delta.
    m_lastCounter = SDL_GetPerformanceCounter();
    return true;
}

// Draws into memory without a window. RefreshLayout then takes the surface's size for window and
// output alike, so a pointer position converts at scale 1.
bool SdlDriver::OpenHeadless() {
    m_surface =
        SDL_CreateRGBSurfaceWithFormat(0, m_options.width, m_options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_surface) {
        spdlog::error("SDL driver: could not make a {}x{} headless surface: {}", m_options.width,
                      m_options.height, SDL_GetError());
        return false;
    }
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer) {
        spdlog::error("SDL driver: could not make the headless renderer: {}", SDL_GetError());
        return false;
    }
    m_vsyncActive = false;
    return true;
}

bool SdlDriver::OpenWindow() {
    WindowState state;
    state.width = std::max(m_options.width, kMinWindowW);
    state.height = std::max(m_options.height, kMinWindowH);
    if (WindowState saved; LoadWindowState(saved)) state = saved;

    // Hidden until placed and sized, so it does not flash at the default size first.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    m_window = SDL_CreateWindow(m_options.title.c_str(), state.x, state.y, state.width, state.height, flags);
    if (!m_window) {
        spdlog::error("SDL driver: could not open a {}x{} window: {}", state.width, state.height,
                      SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, kMinWindowW, kMinWindowH);

    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (m_options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!GraphicsDeviceVisible()) {
        // No graphics device: any GL would rasterise on the processor, and loading it alone costs
        // some 50 MB (Mesa's LLVM). SDL's software renderer draws these frames for less.
        spdlog::info("SDL driver: no graphics device; drawing in software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    } else {
        m_renderer = SDL_CreateRenderer(m_window, -1, accelerated);
    }
    if (m_renderer && RasterisesOnTheCpu(m_renderer)) {
        // A GL that rasterises on the processor (a machine without a graphics driver, a virtual
        // display) costs several times what SDL's own software renderer needs for these frames. The
        // window is made anew: one that held a GL context may not hand out its pixels.
        spdlog::info("SDL driver: the OpenGL renderer draws on the processor; drawing in software instead");
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
        SDL_DestroyWindow(m_window);
        m_window =
            SDL_CreateWindow(m_options.title.c_str(), state.x, state.y, state.width, state.height, flags);
        if (!m_window) {
            spdlog::error("SDL driver: could not open a {}x{} window: {}", state.width, state.height,
                          SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(m_window, kMinWindowW, kMinWindowH);
        // The software renderer's pixels go straight to the window, not through another GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer) {
        spdlog::info("SDL driver: no accelerated renderer ({}); drawing in software", SDL_GetError());
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer) {
        spdlog::error("SDL driver: could not make a renderer for the window: {}", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(m_renderer, &info) == 0;
    // Asking for vsync does not mean getting it, so the flag comes from the renderer itself;
    // FramePacingSleep must not credit the display with a wait it does not make.
    m_vsyncActive = m_options.vsync && known && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // The software renderer keeps the last picture, which is what lets Present redraw parts of it.
    m_retains = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (known)
        spdlog::info("SDL driver: drawing with the {} renderer{}", info.name ? info.name : "unnamed",
                     m_vsyncActive ? ", vsync on" : "");

    m_state = state;
    m_state.fullscreen = false;
    // Read back because the window manager may have chosen another place or size. It must happen
    // before the switch to fullscreen, so that m_state keeps the geometry to return to.
    SDL_GetWindowPosition(m_window, &m_state.x, &m_state.y);
    SDL_GetWindowSize(m_window, &m_state.width, &m_state.height);
    if (state.fullscreen) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
            m_state.fullscreen = true;
        else
            spdlog::warn("SDL driver: could not go back to fullscreen: {}", SDL_GetError());
    }
    SDL_ShowWindow(m_window);
    // Showing and placing queue window events of our own making; they are no change worth writing.
    m_stateDirty = false;
    return true;
}

void SdlDriver::Close() {
    if (!m_open) return;
    if (m_window && !m_options.headless) {
        // The destructor closes too, so a failed save (out of memory) must not escape: the window
        // closes either way.
        try {
            // Saves whatever is current, without waiting for the pause PumpEvents keeps to. In
            // fullscreen the first call changes nothing, so the windowed geometry remembered
            // earlier is what gets written.
            RememberWindowedGeometry();
            m_state.fullscreen = Fullscreen();
            SaveWindowState();
        } catch (const std::exception& e) {
            spdlog::warn("SDL driver: window state not saved: {}", e.what());
        }
    }
    Teardown();
}

// Also takes down a half-built driver, hence the test of every handle. The renderer goes first,
// since it draws into the surface or window. Quitting video pairs with the SDL_InitSubSystem that
// succeeded in Open, so this must run once for each such start.
void SdlDriver::Teardown() {
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) SDL_DestroyWindow(m_window);
    m_renderer = nullptr;
    m_surface = nullptr;
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (m_setDriverHint) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    m_setDriverHint = false;
    m_open = false;
    m_layoutKnown = false;
    m_content = {0, 0, 0, 0};
}

bool SdlDriver::Fullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The window's size is in the units of mouse events and the output's is in pixels; on a high-DPI
// display they differ, and WindowToView needs both. Calling it often is cheap in effect: nothing
// changes unless one of the four numbers did.
void SdlDriver::RefreshLayout() {
    int winW = 0, winH = 0, outW = 0, outH = 0;
    if (m_surface) {
        winW = outW = m_surface->w;
        winH = outH = m_surface->h;
    } else if (m_window) {
        SDL_GetWindowSize(m_window, &winW, &winH);
        if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &outW, &outH) != 0) {
            outW = winW;
            outH = winH;
        }
    } else {
        return;
    }
    if (m_layoutKnown && winW == m_winW && winH == m_winH && outW == m_outW && outH == m_outH) return;
    m_layoutKnown = true;
    m_winW = winW;
    m_winH = winH;
    m_outW = outW;
    m_outH = outH;
    m_content = ComputeContentRect(outW, outH);
    m_screenPending = true;
}

// Takes the display's own figure when SDL has one above zero, and otherwise 96 scaled by pixels
// per window unit: an output of 1080 for a window of 540 gives 192.
float SdlDriver::Dpi() const {
    if (m_window) {
        float ddpi = 0;
        const int display = SDL_GetWindowDisplayIndex(m_window);
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) return ddpi;
    }
    const float ratio = m_winW > 0 ? static_cast<float>(m_outW) / static_cast<float>(m_winW) : 1.0f;
    return 96.0f * ratio;
}

void SdlDriver::WriteScreen(engine::Runtime& runtime) {
    // A minimised window may report no size at all; the game keeps the last real one.
    if (!m_screenPending || m_content.w <= 0 || m_content.h <= 0) return;
    // Cleared only after the size test, so a change seen while minimised is still handed over once
    // there is a real size.
    m_screenPending = false;
    engine::ScreenState& screen = runtime.screen();
    // The game sees the content rectangle as its whole screen, without the bars; the safe area is
    // all of it.
    screen.width = m_content.w;
    screen.height = m_content.h;
    screen.dpi = Dpi();
    screen.safeX = 0;
    screen.safeY = 0;
    screen.safeWidth = static_cast<float>(m_content.w);
    screen.safeHeight = static_cast<float>(m_content.h);
}

engine::Vector2 SdlDriver::MouseToView(int x, int y) const {
    return WindowToView(static_cast<float>(x), static_cast<float>(y), m_winW, m_winH, m_outW, m_outH,
                        m_content);
}

// Finger positions come as fractions of the window: 0.5 in a window 540 wide is 270 window units,
// which then take the same path as the mouse.
engine::Vector2 SdlDriver::FingerToView(float x, float y) const {
    return WindowToView(x * static_cast<float>(m_winW), y * static_cast<float>(m_winH), m_winW, m_winH,
                        m_outW, m_outH, m_content);
}

void SdlDriver::PumpEvents(engine::Runtime& runtime) {
    engine::InputState& input = runtime.input();
    input.BeginFrame();
    if (!m_open) return;
    m_targetFrameRate = runtime.targetFrameRate;
    RefreshLayout();

    SDL_Event e;
    for (int n = 0; n < kMaxEventsPerFrame && SDL_PollEvent(&e); ++n) {
        ++m_eventCount;
        HandleEvent(e, runtime);
    }

    // Decided once the frame's events are read, so focus lost and gained again among them causes
    // no pause. It comes before EmitFrame so that touches it cancels are settled when the frame's
    // input goes out.
    ApplyActivity(runtime);
    WriteScreen(runtime);
    m_touches.EmitFrame(input);
    input.SetPointer(m_pointer);

    if (m_stateDirty && SDL_GetTicks64() - m_stateChangedAt >= kStateWriteDelayMs) SaveWindowState();
}

void SdlDriver::HandleEvent(const SDL_Event& e, engine::Runtime& runtime) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            runtime.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            m_minimized = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            m_minimized = false;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window, runtime);
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key, runtime);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger already counted as itself
            m_pointer = MouseToView(e.motion.x, e.motion.y);
            m_touches.Move(0, m_pointer);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            m_pointer = MouseToView(e.button.x, e.button.y);
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN)
                m_touches.Down(0, m_pointer);
            else
                m_touches.Up(0, m_pointer);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports its values with the sign turned, so -1 turns it back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            runtime.input().AddScroll({flip * e.wheel.preciseX, flip * e.wheel.preciseY});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already finger 0
            const FingerIds::Key key{e.tfinger.touchId, e.tfinger.fingerId};
            const engine::Vector2 p = FingerToView(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                m_touches.Down(m_fingerIds.Acquire(key), p);
            } else if (e.type == SDL_FINGERMOTION) {
                // An id that is not above 0 means the finger is not known, as after ApplyActivity
                // has cleared them all; the rest of its moves and its up are then dropped.
                if (int id = m_fingerIds.Find(key); id > 0) m_touches.Move(id, p);
            } else if (int id = m_fingerIds.Release(key); id > 0) {
                m_touches.Up(id, p);
            }
            break;
        }
        default:
            break;
    }
}

void SdlDriver::HandleWindowEvent(const SDL_WindowEvent& e, engine::Runtime& runtime) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // At once, so pointer events later in this frame convert with the new layout.
            RefreshLayout();
            RememberWindowedGeometry();
            m_needsRedraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_needsRedraw = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
            RememberWindowedGeometry();
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            m_screenPending = true;  // another monitor, perhaps another DPI
            // The flag is set by hand above because this call returns early when the sizes are the
            // same.
            RefreshLayout();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            m_minimized = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            m_minimized = false;
            RefreshLayout();
            m_needsRedraw = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            runtime.RequestQuit();
            break;
        default:
            break;
    }
}

void SdlDriver::HandleKey(const SDL_KeyboardEvent& e, engine::Runtime& runtime) {
    if (e.repeat) return;  // GetKeyDown means pressed this frame, not held
    using engine::KeyCode;
    engine::InputState& input = runtime.input();
    switch (e.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            input.SetKeyDown(KeyCode::Escape);
            break;
        case SDLK_F11:
            ToggleFullscreen();
            input.SetKeyDown(KeyCode::F11);
            break;
        case SDLK_SPACE:
            input.SetKeyDown(KeyCode::Space);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            input.SetKeyDown(KeyCode::Return);
            break;
        case SDLK_BACKSPACE:
            input.SetKeyDown(KeyCode::Backspace);
            break;
        case SDLK_LEFT:
            input.SetKeyDown(KeyCode::Left);
            break;
        case SDLK_RIGHT:
            input.SetKeyDown(KeyCode::Right);
            break;
        case SDLK_UP:
            input.SetKeyDown(KeyCode::Up);
            break;
        case SDLK_DOWN:
            input.SetKeyDown(KeyCode::Down);
            break;
        case SDLK_TAB:
            input.SetKeyDown(KeyCode::Tab);
            break;
        default:
            break;
    }
}

void SdlDriver::ApplyActivity(engine::Runtime& runtime) {
    // Minimised means inactive whatever the pause setting says; lost focus counts only when
    // m_pauseWhenUnfocused is on. The runtime hears of changes only, so a repeated event does not
    // pause it twice.
    const bool active = (m_focused || !m_pauseWhenUnfocused) && !m_minimized;
    if (active == m_active) return;
    m_active = active;
    if (!active) {
        // The ups of fingers held now may go to another window; do not leave them pressed.
        m_touches.CancelAll();
        m_fingerIds.Clear();
        runtime.SetApplicationFocus(false);
        runtime.SetApplicationPaused(true);
    } else {
        runtime.SetApplicationFocus(true);
        runtime.SetApplicationPaused(false);
    }
}

void SdlDriver::Raise() {
    if (!m_window) return;
    SDL_ShowWindow(m_window);
    SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SdlDriver::SetFullscreen(bool on) {
    if (Fullscreen() != on) ToggleFullscreen();
}

void SdlDriver::ToggleFullscreen() {
    if (!m_window) return;
    const bool wasFullscreen = Fullscreen();
    // Must come before the switch: once fullscreen, the geometry is refused as not plain, and a
    // move still waiting to be noticed would be lost.
    if (!wasFullscreen) RememberWindowedGeometry();
    if (SDL_SetWindowFullscreen(m_window, wasFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        spdlog::warn("SDL driver: could not switch fullscreen: {}", SDL_GetError());
        return;
    }
    // Changed only after SDL agreed, so a failed switch is not remembered.
    m_state.fullscreen = !wasFullscreen;
    m_stateDirty = true;
    m_stateChangedAt = SDL_GetTicks64();
}

void SdlDriver::RememberWindowedGeometry() {
    if (!m_window || m_options.headless) return;
    // Only a plain window's geometry is worth restoring; fullscreen and maximised are states, not sizes.
    const Uint32 notPlain = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED;
    if (SDL_GetWindowFlags(m_window) & notPlain) return;
    WindowState now = m_state;
    SDL_GetWindowPosition(m_window, &now.x, &now.y);
    SDL_GetWindowSize(m_window, &now.width, &now.height);
    // An event without a real change must not restart the write delay.
    if (now.x == m_state.x && now.y == m_state.y && now.width == m_state.width &&
        now.height == m_state.height)
        return;
    m_state = now;
    m_stateDirty = true;
    m_stateChangedAt = SDL_GetTicks64();
}

std::string SdlDriver::WindowStatePath() const {
    // An empty path switches off both reading and writing the state.
    if (m_options.stateDir.empty()) return {};
    return (fs::path(m_options.stateDir) / kStateFileName).string();
}

// Fills the result only when the whole file is usable; on false the caller's defaults are
// untouched.
bool SdlDriver::LoadWindowState(WindowState& out) const {
    const std::string path = WindowStatePath();
    if (path.empty() || m_options.headless) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;  // first run: nothing remembered yet
    WindowState s;
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        // Missing keys throw, and so does a number such as 12.5. The values stay 64-bit until the
        // range test below, so an oversized one is refused and not cut down to a plausible int.
        const auto number = [&j](const char* key) {
            const auto& v = j.at(key);
            if (!v.is_number_integer()) throw std::runtime_error(std::string(key) + " is not a whole number");
            return v.get<int64_t>();
        };
        const int64_t x = number("x"), y = number("y"), w = number("width"), h = number("height");
        const bool fullscreen = j.value("fullscreen", false);
        // Width may be 270 to 16384 and height 480 to 16384. Positions may be negative, for
        // displays left of or above the first, down to -65536.
        if (w < kMinWindowW || h < kMinWindowH || w > kMaxWindowSide || h > kMaxWindowSide ||
            std::abs(x) > int64_t{4} * kMaxWindowSide || std::abs(y) > int64_t{4} * kMaxWindowSide)
            throw std::runtime_error("size or position out of range");
        s = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), fullscreen};
    } catch (const std::exception& e) {
        spdlog::warn("SDL driver: ignoring damaged window state {}: {}", path, e.what());
        return false;
    }
    const SDL_Rect wanted{s.x, s.y, s.width, s.height};
    bool visible = false;
    // One display alone must show 64x64 of the window; strips on two displays do not add up. At x
    // 1900 on a single display 1920 wide, 20 columns would show, so the state is refused.
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n && !visible; ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&wanted, &bounds, &overlap))
            visible = overlap.w >= kMinVisibleSide && overlap.h >= kMinVisibleSide;
    }
    if (!visible) {
        spdlog::warn("SDL driver: ignoring window state {}: {}x{} at {},{} is off every display", path,
                     s.width, s.height, s.x, s.y);
        return false;
    }
    out = s;
    return true;
}

void SdlDriver::SaveWindowState() {
    // Cleared even if the write then fails; PumpEvents would otherwise try again on every frame.
    // The next change brings the next attempt.
    m_stateDirty = false;
    const std::string path = WindowStatePath();
    if (path.empty() || m_options.headless) return;
    const nlohmann::json j = {{"x", m_state.x},
                              {"y", m_state.y},
                              {"width", m_state.width},
                              {"height", m_state.height},
                              {"fullscreen", m_state.fullscreen}};
    std::error_code ec;
    fs::create_directories(m_options.stateDir, ec);
    // Written aside, then renamed over, so a crash mid-write leaves the old file whole.
    const std::string temp = path + ".tmp";
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(temp, ec);
        // Once: a read-only state folder would otherwise complain on every move.
        if (!m_saveWarned) spdlog::warn("SDL driver: could not write window state {}", path);
        m_saveWarned = true;
    }
}

double SdlDriver::NextFrameDelta() {
    // Headless runs get the same step every time and do not sleep, so game time there does not
    // depend on the machine's speed.
    if (!m_open || m_options.headless) return m_options.fixedDelta;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The event waits below pass SDL a null event, so whatever ends them stays queued for
    // PumpEvents.
    if (!m_active) {
        // Nothing to show and nothing to play: sleep until something happens, or a tenth of a second.
        SDL_WaitEventTimeout(nullptr, static_cast<int>(kIdleWaitMs));
    } else {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - m_lastCounter) / frequency;
        // Only a present that happened can have waited for the display.
        const double sleep = FramePacingSleep(elapsed, m_targetFrameRate, m_vsyncActive && m_presented);
        if (sleep > 0 && !m_presented) {
            // Nothing was shown: rest until the next frame is due or input arrives, whichever first.
            const int ms = static_cast<int>(sleep * 1000);
            if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
        } else if (sleep > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        }
    }
    m_presented = false;
    // Read after the wait, and the same reading starts the next frame, so no time is lost between
    // frames. A long stall comes out as one large delta; nothing caps it here.
    const uint64_t now = SDL_GetPerformanceCounter();
    const double delta = static_cast<double>(now - m_lastCounter) / frequency;
    m_lastCounter = now;
    return delta;
}

// Draws the frame inside the content rectangle and shows it. The parts are relative to that
// rectangle; with none, or on a renderer that does not keep its picture, the whole output is
// cleared first.
void SdlDriver::Present(const SDL_Rect* parts, int count) {
    const SDL_Rect* part = count > 0 ? parts : nullptr;
    if (!m_renderer || m_minimized) return;  // a hidden window shows nothing, and vsync there may stall
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    const bool partial = part && m_retains;
    // A clip left by the last drawing would also cut the background fill below.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (!partial) SDL_RenderClear(m_renderer);
    if (m_content.w > 0 && m_content.h > 0) {
        // A partial frame's drawing clears its own parts (RenderSystem::SetBackground).
        SDL_SetRenderDrawColor(m_renderer, ToByte(m_clearColor.r), ToByte(m_clearColor.g),
                               ToByte(m_clearColor.b), ToByte(m_clearColor.a));
        if (!partial) SDL_RenderFillRect(m_renderer, &m_content);
        if (m_contentDraw) {
            // Puts the callback's origin at the content's corner, so it draws without knowing
            // about the bars.
            SDL_RenderSetViewport(m_renderer, &m_content);
            try {
                m_contentDraw(m_renderer, m_content);
            } catch (const std::exception& e) {
                spdlog::error("SDL driver: content drawing threw: {}", e.what());
            } catch (...) {
                spdlog::error("SDL driver: content drawing threw an unknown exception");
            }
            SDL_RenderSetViewport(m_renderer, nullptr);
        }
    }
    // SDL queues drawing commands, so they are flushed before the bitmap is copied to the display.
    // With the content at x 656, a part at x 10 updates the window at 666.
    if (part && m_retains && m_window) {
        // The software renderer draws into the window's own bitmap: only the part drawn again goes
        // to the display.
        SDL_RenderFlush(m_renderer);
        m_shown.clear();
        for (int i = 0; i < count; ++i)
            m_shown.push_back({m_content.x + parts[i].x, m_content.y + parts[i].y, parts[i].w, parts[i].h});
        SDL_UpdateWindowSurfaceRects(m_window, m_shown.data(), count);
    } else {
        SDL_RenderPresent(m_renderer);
    }
    // Tells NextFrameDelta that this frame may have waited for vsync. A frame that returns early
    // leaves it unset, and the wait is then one that input can end.
    m_presented = true;
    m_needsRedraw = false;
}

}  // namespace platform
