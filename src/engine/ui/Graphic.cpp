/*
 * Works out the drawn colour, the on-screen scale of a transform and the root canvas for interface
 * graphics.
 */
#include "engine/ui/Graphic.hpp"

#include <cmath>

namespace engine::ui {

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Vector2 PixelScale(const Affine2& m) {
    return {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
}

Color Graphic::drawColor() const {
    return Multiply(m_color, m_tint);
}

// Each canvas found further up replaces the last, so the outermost one wins.
Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    for (const GameObject* o = &gameObject(); o; o = o->parentObject())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace engine::ui
