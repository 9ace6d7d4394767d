// The desktop driver on SDL's dummy video driver: layout, events in, pixels out, remembered windows.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "engine/Runtime.hpp"
#include "platform/desktop/SdlDriver.hpp"

namespace platform {
namespace {

using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using platform::testing::LogCapture;
using platform::testing::ReadFile;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;
using platform::testing::WriteFile;

// SDL_Rect has no equality operator, so rectangles are compared as text such as "230,0 540x960",
// which also reads well in a failure.
std::string RectText(const SDL_Rect& r) {
    std::ostringstream s;
    s << r.x << ',' << r.y << ' ' << r.w << 'x' << r.h;
    return s.str();
}

// Gives one string per touch in the input's order, such as "0 Began (100,760)" for finger id,
// phase and view position. Comparing whole vectors therefore checks the number and order of
// touches too.
std::vector<std::string> Touches(const engine::InputState& input) {
    // Indexed by the enum's numeric value, so the order here must match TouchPhase.
    static const char* kPhase[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::vector<std::string> out;
    for (const auto& t : input.touches()) {
        std::ostringstream s;
        s << t.fingerId << ' ' << kPhase[static_cast<int>(t.phase)] << " (" << t.position.x << ','
          << t.position.y << ')';
        out.push_back(s.str());
    }
    return out;
}

// SDL answers 1 when the event was queued, 0 when a filter dropped it and a negative number on
// error. The event then waits until the driver pumps. A failed assertion leaves this helper but
// not the test that called it.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// The source is told by which: 0 stands for the ordinary mouse, SDL_TOUCH_MOUSEID for mouse events
// SDL makes out of fingers. Positions are window points counted from the top left.
SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Positions are fractions of the window, not pixels: 0.5 and 0.25 on 540x960 mean 270 across and
// 240 down.
SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// SDL sends further key-down events while a key is held and marks them with the repeat flag, the
// one difference between them and a real press.
SDL_Event Key(SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    return e;
}

// Works for surfaces with 4 bytes per pixel only. Rows are stepped by pitch, which may be larger
// than the width times 4.
Uint32 PixelAt(SDL_Surface* s, int x, int y) {
    return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
}

// --- pure layout and pacing ---------------------------------------------------------------------

TEST(SdlDriverLayout, ContentRectKeepsNineBySixteenCentred) {
    struct Case {
        int w, h;
        SDL_Rect want;
    };
    // For 2000x500 the width is 500 * 9 / 16 = 281.25, rounded to 281; the 1719 spare pixels split
    // into 859 on the left and 860 on the right. For 1x1000 the height is 1.78, rounded to 2, and
    // the top margin is 998 / 2 = 499. An output without area gives an empty rectangle.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // exact: no bars
        {1080, 1920, {0, 0, 1080, 1920}},  // exact, high-DPI
        {1000, 960, {230, 0, 540, 960}},   // too wide: pillarbox
        {540, 1200, {0, 120, 540, 960}},   // too tall: letterbox
        {2000, 500, {859, 0, 281, 500}},   // odd margin: the extra pixel goes right
        {1, 1000, {0, 499, 1, 2}},         // never collapses to nothing
        {0, 960, {0, 0, 0, 0}},           {540, -1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectText(ComputeContentRect(c.w, c.h)), RectText(c.want)) << c.w << 'x' << c.h;
}

TEST(SdlDriverLayout, ContentRectIsTheLargestCentredFitForAnyOutput) {
    // Steps of 37 and 41 mix odd and even sizes with many remainders, so rounding is tried in both
    // directions.
    for (int w = 1; w < 2400; w += 37) {
        for (int h = 1; h < 2400; h += 41) {
            const SDL_Rect r = ComputeContentRect(w, h);
            SCOPED_TRACE(::testing::Message() << w << 'x' << h << " -> " << RectText(r));
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h);
            ASSERT_TRUE(r.w == w || r.h == h) << "one side fills the output";
            // Compares the right margin with the left one; an odd remainder such as 860 against
            // 859 may differ by one.
            ASSERT_LE(std::abs((w - r.w - r.x) - r.x), 1) << "centred across";
            ASSERT_LE(std::abs((h - r.h - r.y) - r.y), 1) << "centred down";
            // Rounded to whole pixels, the aspect is off by at most one pixel on the rounded side.
            ASSERT_LE(std::abs(r.w * 16.0 - r.h * 9.0), 16.0);
        }
    }
}

TEST(SdlDriverLayout, WindowToViewScalesOffsetsAndFlips) {
    struct Case {
        const char* name;
        float x, y;
        int winW, winH, outW, outH;
        SDL_Rect content;
        Vector2 want;
    };
    // The last row runs through every step: output is twice the window, so (270,600) becomes
    // (540,1200); taking off the content origin (0,240) leaves (540,960); flipping gives 1920 -
    // 960 = 960. Points in a bar are not clamped, hence x = 0 - 230 = -230.
    const Case cases[] = {
        {"top left", 0, 0, 540, 960, 540, 960, {0, 0, 540, 960}, {0, 960}},
        {"bottom right", 540, 960, 540, 960, 540, 960, {0, 0, 540, 960}, {540, 0}},
        {"inside", 100, 200, 540, 960, 540, 960, {0, 0, 540, 960}, {100, 760}},
        {"high-DPI", 100, 200, 540, 960, 1080, 1920, {0, 0, 1080, 1920}, {200, 1520}},
        {"pillarbox left edge", 230, 0, 1000, 960, 1000, 960, {230, 0, 540, 960}, {0, 960}},
        {"pillarbox right edge", 770, 960, 1000, 960, 1000, 960, {230, 0, 540, 960}, {540, 0}},
        {"in the bar", 0, 480, 1000, 960, 1000, 960, {230, 0, 540, 960}, {-230, 480}},
        {"letterbox high-DPI", 270, 600, 540, 1200, 1080, 2400, {0, 240, 1080, 1920}, {540, 960}},
    };
    for (const auto& c : cases) {
        const Vector2 got = WindowToView(c.x, c.y, c.winW, c.winH, c.outW, c.outH, c.content);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.name;
    }
}

TEST(SdlDriverPacing, SleepsOnlyWhenThePresentDidNotWait) {
    struct Case {
        double elapsed;
        int target;
        bool vsync;
        double want;
    };
    // With vsync on, a frame that took more than two thirds of its target counts as having waited:
    // 12 ms is over 11.1 ms at 60, so no sleep. 10 ms at 30 is under 22.2 ms, so the remaining
    // 23.3 ms is slept. Without vsync only the full frame time matters, so 16 ms still leaves a
    // short sleep.
    const Case cases[] = {
        {0.0166, 60, true, 0},                // vsync waited a whole frame
        {0.012, 60, true, 0},                 // over 1/90 s: a wait happened
        {0.002, 60, true, 1.0 / 60 - 0.002},  // vsync asked for but not honoured
        {0.002, 60, false, 1.0 / 60 - 0.002},
        {0.016, 60, false, 1.0 / 60 - 0.016},
        {0.020, 60, false, 0},                // already late: no sleep
        {0.010, 30, true, 1.0 / 30 - 0.010},  // under 1/45 s at a 30 target
        {0.005, 0, false, 1.0 / 60 - 0.005},  // no target: 60
        {-1, 60, false, 1.0 / 60},            // a clock that went back counts as no time
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FramePacingSleep(c.elapsed, c.target, c.vsync), c.want, 1e-12)
            << c.elapsed << " s at " << c.target << (c.vsync ? " with" : " without") << " vsync";
}

// --- headless driver ------------------------------------------------------------------------------

class SdlDriverHeadless : public ::testing::Test {
protected:
    // The default size is exactly 9:16, so there are no bars and window points equal view pixels
    // apart from the flipped y.
    bool Open(int w = 540, int h = 960, double fixedDelta = 1.0 / 60) {
        SdlDriverOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        o.fixedDelta = fixedDelta;
        return driver.Open(o);
    }
    // One pump stands for one frame: it takes in the events pushed so far and moves touch phases
    // on, even when nothing was pushed.
    void Frame() { driver.PumpEvents(runtime); }
    std::vector<std::string> FrameTouches() {
        Frame();
        return Touches(runtime.input());
    }

    engine::Runtime runtime;
    SdlDriver driver;
};

TEST_F(SdlDriverHeadless, OpensWithoutAWindowOntoASurface) {
    ASSERT_TRUE(Open());
    EXPECT_TRUE(driver.IsOpen());
    EXPECT_EQ(driver.Window(), nullptr);
    ASSERT_NE(driver.Renderer(), nullptr);
    ASSERT_NE(driver.HeadlessSurface(), nullptr);
    EXPECT_EQ(driver.HeadlessSurface()->w, 540);
    EXPECT_EQ(driver.HeadlessSurface()->h, 960);
    EXPECT_FALSE(driver.Paused());
    // Close has to clear the pointers as well as release what they name, because callers judge by
    // null.
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.Renderer(), nullptr);
    EXPECT_EQ(driver.HeadlessSurface(), nullptr);
    EXPECT_TRUE(Open()) << "opens again after a close";
}

TEST_F(SdlDriverHeadless, ScreenIsTheNineBySixteenView) {
    // Sizes such as 777x555 and 541x961 have no whole-pixel fit, so the reported screen must
    // follow the same rounding as ComputeContentRect.
    const std::pair<int, int> sizes[] = {{540, 960}, {1000, 960}, {540, 1200},
                                         {777, 555}, {301, 999},  {541, 961}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(::testing::Message() << w << 'x' << h);
        // Wipes the values of the previous size, so a screen the driver failed to update cannot
        // pass.
        runtime.screen() = {};
        ASSERT_TRUE(Open(w, h));
        Frame();
        const SDL_Rect want = ComputeContentRect(w, h);
        EXPECT_EQ(RectText(driver.ContentRect()), RectText(want));
        const engine::ScreenState& s = runtime.screen();
        // The game is told the size of the view, not of the output, so the bars never show up in
        // its coordinates.
        EXPECT_EQ(s.width, want.w);
        EXPECT_EQ(s.height, want.h);
        EXPECT_FLOAT_EQ(s.dpi, 96);
        EXPECT_FLOAT_EQ(s.safeX, 0);
        EXPECT_FLOAT_EQ(s.safeY, 0);
        EXPECT_FLOAT_EQ(s.safeWidth, static_cast<float>(want.w));
        EXPECT_FLOAT_EQ(s.safeHeight, static_cast<float>(want.h));
        driver.Close();
    }
}

TEST_F(SdlDriverHeadless, PresentPaintsBarsBlackAndTheViewInTheClearColour) {
    // The view is 540 wide and starts at (1000 - 540) / 2 = 230, so it covers x from 230 to 769
    // with a bar on either side.
    ASSERT_TRUE(Open(1000, 960));
    Frame();
    // Channels run from 0 to 1 here, so this must come out as 255 red on the surface.
    driver.SetClearColor({1, 0, 0, 1});
    SDL_Rect drawnInto{};
    driver.SetContentDraw([&](SDL_Renderer* r, const SDL_Rect& content) {
        drawnInto = content;
        // Viewport-relative: the render module draws as if the view started at 0,0.
        SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
        // Drawn at 0,0 but expected at 230,0 on the surface, which holds only if Present sets the
        // viewport to the content before it calls back.
        const SDL_Rect corner{0, 0, 10, 10};
        SDL_RenderFillRect(r, &corner);
    });
    driver.Present();
    EXPECT_EQ(RectText(drawnInto), RectText(driver.ContentRect()));

    SDL_Surface* s = driver.HeadlessSurface();
    // Colours are mapped through the surface's own format, so the comparison does not depend on
    // its channel order.
    const Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255), red = SDL_MapRGBA(s->format, 255, 0, 0, 255),
                 green = SDL_MapRGBA(s->format, 0, 255, 0, 255);
    struct Probe {
        int x, y;
        Uint32 want;
        const char* what;
    };
    // Probes sit in pairs on both sides of an edge: 229 and 230, 769 and 770. The 10-pixel square
    // ends at x = 239, so 240 is already back to the clear colour.
    const Probe probes[] = {
        {0, 480, black, "left bar"},          {229, 480, black, "left bar edge"},
        {230, 480, red, "view left edge"},    {769, 959, red, "view bottom right"},
        {770, 480, black, "right bar"},       {999, 0, black, "right bar corner"},
        {235, 5, green, "drawn in the view"}, {240, 5, red, "beside the drawing"},
    };
    for (const auto& p : probes) EXPECT_EQ(PixelAt(s, p.x, p.y), p.want) << p.what;
}

TEST_F(SdlDriverHeadless, CloseAndQuitEventsRequestQuit) {
    const Uint32 quitTypes[] = {SDL_QUIT, SDL_APP_TERMINATING};
    for (Uint32 type : quitTypes) {
        // A new runtime for each event type, as a quit request left from the round before would
        // hide a missing one.
        engine::Runtime rt;
        ASSERT_TRUE(Open());
        SDL_Event e{};
        e.type = type;
        Push(e);
        // Queueing alone changes nothing; the request is made when the driver pumps.
        EXPECT_FALSE(rt.QuitRequested());
        driver.PumpEvents(rt);
        EXPECT_TRUE(rt.QuitRequested()) << "event " << type;
        driver.Close();
    }
    engine::Runtime rt;
    ASSERT_TRUE(Open());
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    driver.PumpEvents(rt);
    EXPECT_TRUE(rt.QuitRequested()) << "window close";
}

// The same press in each layout: window points land on the same view pixels, y flipped.
TEST_F(SdlDriverHeadless, MouseIsFingerZeroAndSynthesisedMouseIsDropped) {
    struct Layout {
        int w, h, left, top;
    };
    // Left and top are where the view starts in the window: (1000 - 540) / 2 = 230 and (1200 -
    // 960) / 2 = 120. The view is 540x960 in all three, so one set of expected texts serves them
    // all.
    const Layout layouts[] = {{540, 960, 0, 0}, {1000, 960, 230, 0}, {540, 1200, 0, 120}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(::testing::Message() << l.w << 'x' << l.h);
        ASSERT_TRUE(Open(l.w, l.h));
        Frame();
        // 200 down from the top of the view becomes 960 - 200 = 760 up from its bottom.
        Push(MouseButton(SDL_MOUSEBUTTONDOWN, 0, l.left + 100, l.top + 200));
        // SDL's mouse copy of a finger must be dropped, or one physical touch would be counted
        // twice.
        Push(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, l.left + 300, l.top + 300));
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{"0 Began (100,760)"});

        Push(MouseMotion(SDL_TOUCH_MOUSEID, l.left + 400, l.top + 100));
        Push(MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, l.left + 400, l.top + 100));
        // Queued after the copied motion and release, so it also proves that the copied release
        // did not end the real press.
        Push(MouseMotion(0, l.left + 110, l.top + 210));
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{"0 Moved (110,750)"});
        EXPECT_EQ(runtime.input().pointerPosition(), (Vector2{110, 750}));

        Push(MouseMotion(SDL_TOUCH_MOUSEID, l.left + 1, l.top + 1));
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{"0 Stationary (110,750)"});
        EXPECT_EQ(runtime.input().pointerPosition(), (Vector2{110, 750}))
            << "a finger does not move the hover";

        // The release carries its own position, which the ended touch must report although no
        // motion came before it.
        Push(MouseButton(SDL_MOUSEBUTTONUP, 0, l.left + 120, l.top + 220));
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{"0 Ended (120,740)"});
        // An ended touch is reported for one frame and then gone.
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{});

        // Other buttons hover but do not press.
        Push(MouseButton(SDL_MOUSEBUTTONDOWN, 0, l.left + 50, l.top + 60, SDL_BUTTON_RIGHT));
        EXPECT_EQ(FrameTouches(), std::vector<std::string>{});
        EXPECT_EQ(runtime.input().pointerPosition(), (Vector2{50, 900}));
        driver.Close();
    }
}

TEST_F(SdlDriverHeadless, FingersGetSmallIdsAndSynthesisedFingersAreDropped) {
    ASSERT_TRUE(Open());
    Frame();
    const SDL_TouchID screen = 7;
    // Ids start at 1 because 0 belongs to the mouse. The position is 0.5 * 540 = 270 across and
    // 960 - 0.25 * 960 = 720 up.
    Push(Finger(SDL_FINGERDOWN, screen, 1001, 0.5f, 0.25f));
    // A finger SDL made out of the mouse. It is dropped and must not use up an id, so the next
    // real finger still gets 2.
    Push(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 5, 0.1f, 0.1f));
    Push(Finger(SDL_FINGERDOWN, screen, 1002, 0.25f, 0.75f));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"1 Began (270,720)", "2 Began (135,240)"}));

    // The id stays taken for the frame that reports the end and is free from the next frame on.
    Push(Finger(SDL_FINGERUP, screen, 1001, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 5, 0.1f, 0.1f));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"1 Ended (270,480)", "2 Stationary (135,240)"}));

    // The freed id 1 goes to the next finger; the survivor is now the first touch.
    Push(Finger(SDL_FINGERDOWN, screen, 1003, 1.0f, 1.0f));
    // This finger never went down, so its motion must not start a touch.
    Push(Finger(SDL_FINGERMOTION, screen, 9999, 0.0f, 0.0f));
    // Finger 1002 is down, but on the real screen; matching by finger id without looking at the
    // touch device would move it.
    Push(Finger(SDL_FINGERMOTION, SDL_MOUSE_TOUCHID, 1002, 0.0f, 0.0f));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"2 Stationary (135,240)", "1 Began (540,0)"}));

    Push(Finger(SDL_FINGERMOTION, screen, 1002, 0.0f, 0.0f));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"2 Moved (0,960)", "1 Stationary (540,0)"}));
}

struct PauseProbe : engine::Component {
    // Kept in call order, so a test can see repeated calls as well as wrong ones.
    std::vector<bool> pauses, focuses;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
};

TEST_F(SdlDriverHeadless, PausesAndResumesOnlyOnChange) {
    struct Case {
        const char* name;
        // Each inner list holds the events queued before one pump; an empty list is a frame
        // without news.
        std::vector<std::vector<Uint8>> frames;
        std::vector<bool> pauses;
        bool pausedAtEnd;
    };
    const Uint8 lost = SDL_WINDOWEVENT_FOCUS_LOST, gained = SDL_WINDOWEVENT_FOCUS_GAINED,
                minimised = SDL_WINDOWEVENT_MINIMIZED, restored = SDL_WINDOWEVENT_RESTORED;
    // The driver counts as paused while it is unfocused or minimised, judged once after all events
    // of a pump. Lost and gained in the same frame therefore cancel out. In the fourth case the
    // restore comes with a focus loss, so the resume waits for the focus a frame later.
    const Case cases[] = {
        {"focus lost, then gained", {{lost}, {gained}}, {true, false}, false},
        {"minimised and unfocused pauses once",
         {{minimised, lost}, {restored, gained}},
         {true, false},
         false},
        {"minimised, unfocused a frame later", {{minimised}, {lost}, {}}, {true}, true},
        {"restored but unfocused stays paused",
         {{minimised}, {lost, restored}, {gained}},
         {true, false},
         false},
        {"lost and regained within a frame", {{lost, gained}}, {}, false},
        {"gained while focused", {{gained}, {restored}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Runtime rt;
        auto* probe = engine::GameObject::Create("probe")->AddComponent<PauseProbe>();
        ASSERT_TRUE(Open());
        for (const auto& frame : c.frames) {
            for (Uint8 what : frame) Push(WindowEvent(what));
            driver.PumpEvents(rt);
        }
        EXPECT_EQ(probe->pauses, c.pauses);
        // Focus news comes with each pause and resume, not on its own.
        std::vector<bool> focuses;
        // Turns the expected pauses into expected focus calls: a pause goes with focus false, a
        // resume with focus true.
        for (bool p : c.pauses) focuses.push_back(!p);
        EXPECT_EQ(probe->focuses, focuses);
        EXPECT_EQ(driver.Paused(), c.pausedAtEnd);
        EXPECT_EQ(rt.applicationPaused(), c.pausedAtEnd);
        driver.Close();
    }
}

TEST_F(SdlDriverHeadless, PausingCancelsTouchesInProgress) {
    ASSERT_TRUE(Open());
    Frame();
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 10, 20));
    Push(Finger(SDL_FINGERDOWN, 3, 42, 0.5f, 0.5f));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"0 Began (10,940)", "1 Began (270,480)"}));
    // Loss of focus ends the mouse and the finger alike, each at its last known position, so game
    // code never waits for a release that may not come.
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(FrameTouches(), (std::vector<std::string>{"0 Canceled (10,940)", "1 Canceled (270,480)"}));
    // Their late ups and moves belong to nothing now.
    Push(MouseButton(SDL_MOUSEBUTTONUP, 0, 10, 20));
    Push(Finger(SDL_FINGERMOTION, 3, 42, 0.1f, 0.1f));
    Push(Finger(SDL_FINGERUP, 3, 42, 0.1f, 0.1f));
    EXPECT_EQ(FrameTouches(), std::vector<std::string>{});
}

TEST_F(SdlDriverHeadless, KeysReportForOneFrame) {
    struct Case {
        SDL_Keycode sym;
        int want;  // a KeyCode, or -1 for none
    };
    // Two pairs share a code: the back key counts as Escape and the keypad's Enter as Return. The
    // letter has no mapping and must report nothing.
    const Case cases[] = {
        {SDLK_ESCAPE, static_cast<int>(KeyCode::Escape)},
        {SDLK_AC_BACK, static_cast<int>(KeyCode::Escape)},
        {SDLK_F11, static_cast<int>(KeyCode::F11)},
        {SDLK_SPACE, static_cast<int>(KeyCode::Space)},
        {SDLK_RETURN, static_cast<int>(KeyCode::Return)},
        {SDLK_KP_ENTER, static_cast<int>(KeyCode::Return)},
        {SDLK_BACKSPACE, static_cast<int>(KeyCode::Backspace)},
        {SDLK_LEFT, static_cast<int>(KeyCode::Left)},
        {SDLK_RIGHT, static_cast<int>(KeyCode::Right)},
        {SDLK_UP, static_cast<int>(KeyCode::Up)},
        {SDLK_DOWN, static_cast<int>(KeyCode::Down)},
        {SDLK_TAB, static_cast<int>(KeyCode::Tab)},
        {SDLK_a, -1},
    };
    ASSERT_TRUE(Open());
    // Collects every key reported as pressed, not just the expected one, so a stray extra key
    // fails the comparison too.
    const auto downKeys = [&] {
        std::vector<int> down;
        for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
            if (runtime.input().GetKeyDown(static_cast<KeyCode>(k))) down.push_back(k);
        return down;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        Push(Key(c.sym));
        Frame();
        EXPECT_EQ(downKeys(), c.want < 0 ? std::vector<int>{} : std::vector<int>{c.want});
        // No key-up is sent in between, so the driver has to go by the repeat flag.
        Push(Key(c.sym, true));
        Frame();
        EXPECT_EQ(downKeys(), std::vector<int>{}) << "a held key's repeats are not presses";
    }
}

TEST_F(SdlDriverHeadless, NextFrameDeltaIsTheFixedDelta) {
    ASSERT_TRUE(Open(540, 960, 0.025));
    // The loop takes next to no real time, so a delta read from a clock would not come out as
    // 0.025.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(driver.NextFrameDelta(), 0.025);
}

TEST_F(SdlDriverHeadless, FailsWithOneLogLine) {
    {
        LogCapture log;
        // Lives in this block only, so the later opens do not see the bad driver name.
        ScopedEnv env{{"SDL_VIDEODRIVER", "no-such-video-driver"}};
        EXPECT_FALSE(Open());
        EXPECT_FALSE(driver.IsOpen());
        // Exactly one line: the step that fails reports it and the callers above must not add
        // their own.
        EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u) << log.All();
    }
    {
        LogCapture log;
        EXPECT_FALSE(Open(0, 960));
        EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u) << log.All();
    }
    EXPECT_TRUE(Open()) << "a failed open leaves nothing behind";
}

TEST_F(SdlDriverHeadless, NeverReadsOrWritesWindowState) {
    TempDir dir;
    // Size and fullscreen differ from the defaults, so a driver that read the file would show it
    // in the surface width.
    const std::string saved = R"({"x": 100, "y": 50, "width": 600, "height": 700, "fullscreen": true})";
    WriteFile(dir / "window.json", saved);
    LogCapture log;
    SdlDriverOptions o;
    o.headless = true;
    o.stateDir = dir.Path().string();
    ASSERT_TRUE(driver.Open(o));
    EXPECT_EQ(driver.HeadlessSurface()->w, 540);
    // In windowed mode this key switches to fullscreen, which is saved; here it must leave no
    // trace in the file.
    Push(Key(SDLK_F11));
    Frame();
    driver.Close();
    EXPECT_EQ(ReadFile(dir / "window.json"), saved);
    EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 0u) << log.All();
}

// --- windowed driver, still on the dummy video driver ---------------------------------------------

class SdlDriverWindowed : public ::testing::Test {
protected:
    // Leaves headless unset, so a real SDL window is made. The state directory stays the same for
    // the whole test, which lets a second Open find what the first Close saved.
    bool Open() {
        SdlDriverOptions o;
        o.stateDir = dir.Path().string();
        return driver.Open(o);
    }
    std::pair<int, int> WindowSize() {
        int w = 0, h = 0;
        SDL_GetWindowSize(driver.Window(), &w, &h);
        return {w, h};
    }

    // First member, so the variable is set before a test opens the driver and stays set until the
    // driver has been destroyed.
    ScopedEnv env{{"SDL_VIDEODRIVER", "dummy"}};
    // Declared before the driver and so destroyed after it; a driver still open at the end of a
    // test has its state directory to the last.
    TempDir dir;
    engine::Runtime runtime;
    SdlDriver driver;
};

TEST_F(SdlDriverWindowed, OpensAPortraitResizableWindow) {
    ASSERT_TRUE(Open());
    ASSERT_NE(driver.Window(), nullptr);
    ASSERT_NE(driver.Renderer(), nullptr);
    EXPECT_EQ(driver.HeadlessSurface(), nullptr);
    EXPECT_EQ(WindowSize(), (std::pair{540, 960}));
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(driver.Window(), &minW, &minH);
    // Half the default size on both sides, which keeps the 9:16 shape at the smallest window.
    EXPECT_EQ(minW, 270);
    EXPECT_EQ(minH, 480);
    const Uint32 flags = SDL_GetWindowFlags(driver.Window());
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_STREQ(SDL_GetWindowTitle(driver.Window()), "Vexa Dorrin Dorrin");
}

TEST_F(SdlDriverWindowed, ResizingUpdatesTheScreen) {
    ASSERT_TRUE(Open());
    driver.PumpEvents(runtime);
    EXPECT_EQ(runtime.screen().width, 540);
    EXPECT_EQ(runtime.screen().height, 960);
    // Only the width grows, so the view stays 540x960 and the extra 460 pixels become two bars of
    // 230.
    SDL_SetWindowSize(driver.Window(), 1000, 960);
    driver.PumpEvents(runtime);
    EXPECT_EQ(RectText(driver.ContentRect()), "230,0 540x960");
    EXPECT_EQ(runtime.screen().width, 540);
    EXPECT_EQ(runtime.screen().safeHeight, 960);
    SDL_SetWindowSize(driver.Window(), 600, 1400);
    driver.PumpEvents(runtime);
    // Here the width decides: 600 * 16 / 9 = 1066.7 gives a height of 1067, leaving bars above and
    // below.
    const SDL_Rect want = ComputeContentRect(600, 1400);
    EXPECT_EQ(RectText(driver.ContentRect()), RectText(want));
    EXPECT_EQ(runtime.screen().width, want.w);
    EXPECT_EQ(runtime.screen().height, want.h);
    EXPECT_FLOAT_EQ(runtime.screen().safeWidth, static_cast<float>(want.w));
}

TEST_F(SdlDriverWindowed, RemembersGeometryAndFullscreenAcrossRuns) {
    ASSERT_TRUE(Open());
    SDL_SetWindowSize(driver.Window(), 600, 700);
    SDL_SetWindowPosition(driver.Window(), 100, 50);
    driver.PumpEvents(runtime);
    driver.Close();

    // Exceptions are switched off, so damaged text yields a value that is not an object and the
    // next line fails with the file's content.
    const auto saved = nlohmann::json::parse(ReadFile(dir / "window.json"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << ReadFile(dir / "window.json");
    // The defaults passed to value() differ from what is expected, 0 for numbers and true for
    // fullscreen, so a missing field fails instead of passing by luck.
    EXPECT_EQ(saved.value("width", 0), 600);
    EXPECT_EQ(saved.value("height", 0), 700);
    EXPECT_EQ(saved.value("x", 0), 100);
    EXPECT_EQ(saved.value("y", 0), 50);
    EXPECT_EQ(saved.value("fullscreen", true), false);

    ASSERT_TRUE(Open());
    EXPECT_EQ(WindowSize(), (std::pair{600, 700}));
    int x = 0, y = 0;
    SDL_GetWindowPosition(driver.Window(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    Push(Key(SDLK_F11));
    driver.PumpEvents(runtime);
    // The driver acts on F11 itself and still passes the press on to the game's input.
    EXPECT_TRUE(runtime.input().GetKeyDown(KeyCode::F11));
    EXPECT_TRUE(driver.Fullscreen());
    driver.Close();

    const auto full = nlohmann::json::parse(ReadFile(dir / "window.json"), nullptr, false);
    EXPECT_EQ(full.value("fullscreen", false), true);
    // The size in the file must come from before the switch; saving the fullscreen size would lose
    // the window the player had.
    EXPECT_EQ(full.value("width", 0), 600) << "the windowed size survives fullscreen";
    EXPECT_EQ(full.value("height", 0), 700);

    // The saved flag alone must bring fullscreen back, with no key pressed in this run.
    ASSERT_TRUE(Open());
    EXPECT_TRUE(driver.Fullscreen());
    Push(Key(SDLK_F11));
    driver.PumpEvents(runtime);
    EXPECT_FALSE(driver.Fullscreen());
    // The window manager puts the windowed size back (the dummy driver has none to do it), so only
    // what we wrote is ours to check.
    driver.Close();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "window.json"), nullptr, false).value("fullscreen", true),
              false);
}

TEST_F(SdlDriverWindowed, IgnoresADamagedOrOffScreenFileWithOneLine) {
    // Covers text that is not JSON, JSON that is no object, missing fields, wrong types, a
    // fractional width, a width under the minimum of 270, a huge height and positions off the
    // screen. At x = -590 a 600-wide window would show only its last 10 pixels.
    const char* files[] = {
        "{ not json",
        "[1, 2, 3]",
        R"({"x": 10, "y": 10})",
        R"({"x": "left", "y": 10, "width": 600, "height": 700})",
        R"({"x": 10, "y": 10, "width": 600.5, "height": 700})",
        R"({"x": 10, "y": 10, "width": 100, "height": 700})",
        R"({"x": 10, "y": 10, "width": 600, "height": 99999})",
        R"({"x": 20000, "y": 20000, "width": 600, "height": 700})",
        R"({"x": -590, "y": 10, "width": 600, "height": 700})",
    };
    for (const char* content : files) {
        SCOPED_TRACE(content);
        // Written anew in each round, because closing a windowed driver saves its geometry over
        // the file.
        WriteFile(dir / "window.json", content);
        {
            LogCapture log;
            // A bad file costs one warning, never the window: Open still succeeds.
            ASSERT_TRUE(Open());
            EXPECT_EQ(log.CountAtLeast(spdlog::level::warn), 1u) << log.All();
        }
        // The file is refused as a whole, so its usable 600 or 700 must not be mixed with the
        // defaults.
        EXPECT_EQ(WindowSize(), (std::pair{540, 960}));
        driver.Close();
    }
}

}  // namespace
}  // namespace platform
