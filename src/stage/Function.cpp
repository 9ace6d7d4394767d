/*
 * Stateless helpers for aiming rays at planes, converting between screen, canvas and world, and
 * shaping curves and number texts. The plane overloads narrow down step by step: the main camera
 * version calls the camera version, which builds a ray for the first one, where the intersection
 * is computed.
 */
#include "stage/Function.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Too short to point anywhere: treated as no direction at all.
Vector3 Normalized(Vector3 v) {
    const float length = v.Length();
    return length < 0.00001f ? Vector3::zero() : v / length;
}

}  // namespace

Vector3 Function::GetWorldPositionOnPlaneVector(const engine::Ray& ray, Vector3 plane, Vector3 pos) {
    const Vector3 normal = Normalized(plane);
    const Vector3 direction = Normalized(ray.direction);
    const float d = Dot(normal, direction);
    // "Zero" within the usual relative tolerance, floored just above the smallest float.
    const float tolerance = std::max(std::fabs(d) * 0.000001f, std::numeric_limits<float>::denorm_min() * 8);
    if (std::fabs(d) < tolerance) return ray.origin;
    // Distance along the unit direction. From origin (0, 0, -10) looking along +z at the plane z =
    // 0, d is 1 and the distance is (0 + 10) / 1 = 10; a plane behind the origin gives a negative
    // distance.
    const float distance = (Dot(normal, pos) - Dot(normal, ray.origin)) / d;
    return ray.origin + direction * distance;
}

Vector3 Function::GetWorldPositionOnPlaneVector(const engine::Camera& camera, Vector2 mousePos, Vector3 plane,
                                                Vector3 pos) {
    return GetWorldPositionOnPlaneVector(camera.ScreenPointToRay({mousePos.x, mousePos.y, 0}), plane, pos);
}

Vector3 Function::GetWorldPositionOnPlaneVector(Vector2 mousePos, Vector3 plane, Vector3 pos) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        spdlog::warn("no main camera to aim with: answering the plane point");
        return pos;
    }
    return GetWorldPositionOnPlaneVector(*camera, mousePos, plane, pos);
}

Vector3 Function::UIToWorldPoint(const engine::Camera& camera, const engine::ui::Canvas& canvas,
                                 Vector3 uiPos) {
    const engine::Ray ray = camera.ScreenPointToRay({uiPos.x, uiPos.y, 0});
    return GetWorldPositionOnPlaneVector(ray, {0, 0, 1}, Vector3::zero());
}

Vector2 Function::ScreenToUISpace(const engine::ui::Canvas& canvas, Vector2 screenPos) {
    if (canvas.isRootCanvas()) {
        const auto inverse = canvas.ScreenMatrix().Inverse();
        return inverse ? inverse->Apply(screenPos) : Vector2{};
    }
    // A nested canvas uses its transform, as its world space is already view pixels. Taking the
    // canvas's own z keeps the point level with its pivot; another depth would shift x and y on a
    // tilted canvas.
    const Vector3 local =
        canvas.transform().InverseTransformPoint({screenPos.x, screenPos.y, canvas.transform().position().z});
    return {local.x, local.y};
}

Vector3 Function::GetBezier(Vector3 start, Vector3 middle, Vector3 end, float ratio) {
    const float t = engine::Clamp01(ratio);
    // Blends along both legs, then between the two results. The curve is pulled towards middle
    // without reaching it: for 0, 10, 0 at ratio 0.5, a and b are both 5, and so is the answer.
    const Vector3 a = start + (middle - start) * t;
    const Vector3 b = middle + (end - middle) * t;
    return a + (b - a) * t;
}

std::string Function::GetMoneyString(int64_t money) {
    std::string s = std::to_string(money);
    const size_t n = s.size();
    // The upper limit also guards kUnits: 15 digits give index 14 / 3 - 1 = 3, the last unit,
    // while 16 would give 4, past the end.
    if (money <= 0 || n <= 3 || n > 15) return s;
    static const char* const kUnits[] = {"k", "M", "B", "T"};
    // 4 digits -> 1.23k, 5 -> 12.34k, 6 -> 123.4k: always three significant digits, cut off.
    const size_t whole = n % 3 == 0 ? 3 : n % 3;
    const size_t fraction = whole == 3 ? 1 : 2;
    // For 1234567, n is 7, so whole is 1, fraction is 2 and the index is 6 / 3 - 1 = 1: "1.23M".
    return s.substr(0, whole) + "." + s.substr(whole, fraction) + kUnits[(n - 1) / 3 - 1];
}

std::string Function::GetDaySuffix(int32_t day) {
    // 11, 12 and 13 read "th" in every hundred ("11th", "112th"), not "11st".
    const int32_t hundred = day % 100;
    if (hundred >= 11 && hundred <= 13) return "th";
    // Only numbers outside the teens get here: 121 leaves 21 of its hundred, so its last digit 1
    // gives "st".
    switch (day % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}
