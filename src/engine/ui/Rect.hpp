// Value types of interface geometry: an axis-aligned rectangle and a 2D affine map.
//
// Interface space is y up, like the view: a rectangle's (x, y) is its bottom-left corner. For a root
// canvas drawn over the screen one world unit is one view pixel (origin bottom left), so an element's
// world position is its position on the screen.
#pragma once

#include <algorithm>
#include <optional>

#include "engine/Math.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {
class Transform;
}

namespace engine::ui {

// The engine's rectangle (origin bottom left, y up; Contains takes the lower and left edges, not the
// upper and right ones, so a point on a seam between two elements belongs to exactly one).
using Rect = ::engine::Rect;

constexpr Rect RectMinMax(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}
constexpr bool IsEmpty(const Rect& r) {
    return !(r.width > 0 && r.height > 0);
}
constexpr Vector2 SizeOf(const Rect& r) {
    return {r.width, r.height};
}
// The overlap of two rectangles (empty, with non-negative size, when they do not meet).
inline Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// p' = (a·x + c·y + tx, b·x + d·y + ty): columns (a, b) and (c, d) are the images of the x and y axes.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // this ∘ o: applies o first.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // None for a collapsed map (an element scaled to zero cannot be hit).
    std::optional<Affine2> Inverse() const {
        const float det = a * d - b * c;
        if (std::abs(det) < 1e-12f) return std::nullopt;
        const float id = 1.0f / det;
        return Affine2{d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // True when the map neither rotates nor shears (then rectangles stay rectangles).
    bool AxisAligned() const { return std::abs(b) < 1e-6f && std::abs(c) < 1e-6f; }
    // The bounding box of a mapped rectangle.
    Rect MapBounds(const Rect& r) const;

    static constexpr Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // A transform's local position, rotation and scale, seen in the plane (z dropped).
    static Affine2 FromLocal(const Transform& t);
    constexpr bool operator==(const Affine2&) const = default;
};

}  // namespace engine::ui
