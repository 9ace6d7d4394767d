// SafeArea: fits chosen rectangles into the device's safe area (notches, rounded corners).
//
// Initialize (called once at start-up by UIManager) gives every rectangle of m_safeAreaRects the
// anchors of the safe area as fractions of the screen: minimum (x / W, y / H), maximum
// ((x + width) / W, (y + height) / H), screen and safe area in pixels, origin bottom left. A safe
// area reaching past the screen is cut to it; a screen of no size leaves the anchors as they are.
#pragma once

#include <optional>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"

namespace engine::ui {
class RectTransform;
}

class SafeArea : public engine::Component {
public:
    struct Anchors {
        engine::Vector2 min, max;
    };
    // The anchors for a safe area (x, y, width, height) on a W x H screen; none for an empty screen.
    static std::optional<Anchors> AnchorsFor(float x, float y, float width, float height, float screenWidth,
                                             float screenHeight);

    void Initialize();

    std::vector<engine::Ref<engine::ui::RectTransform>> m_safeAreaRects;
};
