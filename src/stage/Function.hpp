// Function: the small geometric and text helpers the stage and the interface share.
//
// Geometry follows the runtime's conventions: world units, cameras looking along +z, interface
// elements whose world position is their place on the screen in view pixels (origin bottom left,
// y up). Nothing here keeps state; everything may be called at any time on the main thread.
//
// Number texts: GetMoneyString shortens large amounts to three significant digits with a unit
// ("12.34k", "9.87M"), truncating, never rounding up. GetDaySuffix gives the English ordinal suffix
// written after a rank ("1st", "2nd", "11th", "112th").
#pragma once

#include <cstdint>
#include <string>

#include "engine/Math.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {
class Camera;
namespace ui {
class Canvas;
}
}  // namespace engine

class Function {
public:
    // The point where `ray` meets the plane through `pos` with normal `plane` (any length; a normal
    // shorter than 0.00001 counts as none). A ray parallel to the plane, or a missing normal, answers
    // the ray's origin. The meeting point may lie behind the ray's origin.
    static engine::Vector3 GetWorldPositionOnPlaneVector(const engine::Ray& ray, engine::Vector3 plane,
                                                         engine::Vector3 pos);
    // The same for the ray of `camera` through the screen point `mousePos` (view pixels).
    static engine::Vector3 GetWorldPositionOnPlaneVector(const engine::Camera& camera,
                                                         engine::Vector2 mousePos, engine::Vector3 plane,
                                                         engine::Vector3 pos);
    // The same with the main camera; without one, logs and answers `pos`.
    static engine::Vector3 GetWorldPositionOnPlaneVector(engine::Vector2 mousePos, engine::Vector3 plane,
                                                         engine::Vector3 pos);

    // The world point `camera` shows where the interface point `uiPos` (an element's world position,
    // that is view pixels) is drawn, in the plane z = 0 in front of the camera. Interface canvases are
    // drawn straight onto the screen, so `canvas` only names the space `uiPos` belongs to.
    static engine::Vector3 UIToWorldPoint(const engine::Camera& camera, const engine::ui::Canvas& canvas,
                                          engine::Vector3 uiPos);

    // The point of `canvas`'s rectangle under the screen position `screenPos` (view pixels), in the
    // canvas's own coordinates (origin at its pivot). A canvas scaled to nothing answers (0, 0).
    static engine::Vector2 ScreenToUISpace(const engine::ui::Canvas& canvas, engine::Vector2 screenPos);

    // The quadratic Bezier point for `ratio` (clamped to 0..1).
    static engine::Vector3 GetBezier(engine::Vector3 start, engine::Vector3 middle, engine::Vector3 end,
                                     float ratio);

    // Up to three digits (and zero or less): the plain decimal text. 4 to 15 digits: the leading
    // three digits as "{whole}.{fraction}" with the unit k, M, B or T (1000 -> "1.00k",
    // 123456 -> "123.4k"). More than 15 digits: the plain text again.
    static std::string GetMoneyString(int64_t money);

    // "st", "nd", "rd" by the last digit, "th" otherwise and for 11, 12 and 13 of every hundred.
    // The remainder keeps the sign, so negative numbers always answer "th".
    static std::string GetDaySuffix(int32_t day);
};
