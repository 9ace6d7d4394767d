// Pointer input as one stream of touches, and the few keys the game reacts to.
//
// The platform driver fills this once a frame. Mouse and touch screen are folded together: the left
// mouse button is finger 0. Positions are in pixels of the game's view, origin at the bottom left,
// y up. Each touch reports one phase per frame; a press and release that arrive in the same frame
// are reported over two frames (Began, then Ended), so no tap is ever lost.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode { Escape, F11, Space, Return, Backspace, Left, Right, Up, Down, Tab, Count };

class InputState {
public:
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& GetTouch(int index) const { return m_touches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return m_touches; }
    bool GetKeyDown(KeyCode key) const { return m_keysDown[static_cast<int>(key)]; }
    // Last pointer position even when nothing is pressed (hover), in the same pixels.
    Vector2 pointerPosition() const { return m_pointer; }
    // The mouse wheel's turn this frame, in notches: y > 0 away from the player (scroll up).
    Vector2 scrollDelta() const { return m_scroll; }

    // Driver side.
    void BeginFrame() {
        m_touches.clear();
        for (auto& k : m_keysDown) k = false;
        m_scroll = {0, 0};
    }
    void AddTouch(const Touch& t) { m_touches.push_back(t); }
    void SetKeyDown(KeyCode key) { m_keysDown[static_cast<int>(key)] = true; }
    void SetPointer(Vector2 p) { m_pointer = p; }
    void AddScroll(Vector2 notches) { m_scroll = m_scroll + notches; }

private:
    std::vector<Touch> m_touches;
    bool m_keysDown[static_cast<int>(KeyCode::Count)] = {};
    Vector2 m_pointer;
    Vector2 m_scroll;
};

// The game's view in pixels (the 9:16 area inside the window, bars excluded).
struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 160;
    // Safe area in view pixels: x, y (bottom left), width, height.
    float safeX = 0, safeY = 0, safeWidth = 1080, safeHeight = 1920;
};

}  // namespace engine
