/*
 * Implements rotation arithmetic and the JSON and hex reading of vectors and colours. Euler and
 * eulerAngles rely on the same y-x-z order, so a change to one needs the matching change in the
 * other. The JSON writers produce arrays, while the readers also accept objects with named fields
 * and, for colours, hex text passed on to FromHex.
 */
#include "engine/Math.hpp"

#include <charconv>

namespace engine {

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // q = qy * qx * qz, so z is applied first.
    const float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    // Half angles go in: 90 degrees about z gives (0, 0, 0.7071, 0.7071).
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

// The order of the factors matters: a * b applies b first, then a.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2 u x (u x v)
    const Vector3 u{x, y, z};
    auto cross = [](Vector3 a, Vector3 b) {
        return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // Holds for unit quaternions only. Turning (1, 0, 0) by 90 degrees about z gives t = (0,
    // 1.414, 0), then (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    const Vector3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of Euler() for the y-x-z composition.
    auto wrap = [](float deg) {
        // fmod keeps the sign, so -90 becomes 270. Values a hair below 360 become 0, which hides
        // rounding noise around zero.
        float d = std::fmod(deg, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 360.0f - 1e-4f) d = 0;
        return d;
    };
    // Rounding can push the sine slightly past 1, where asin would answer NaN.
    const float sx = Clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    const float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart, so z is
        // set to 0 and y takes the whole turn.
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Color Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return black();
    // Alpha starts at 1 for the six-digit form: "#FF8000" gives about (1, 0.502, 0, 1).
    float parts[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        unsigned value = 0;
        auto [p, ec] = std::from_chars(hex.data() + i * 2, hex.data() + i * 2 + 2, value, 16);
        // from_chars succeeds on "1G" by stopping after the 1, so the end pointer is checked as
        // well.
        if (ec != std::errc() || p != hex.data() + i * 2 + 2) return black();
        parts[i] = static_cast<float>(value) / 255.0f;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

void to_json(nlohmann::json& j, const Vector2& v) {
    j = nlohmann::json::array({v.x, v.y});
}
void from_json(const nlohmann::json& j, Vector2& v) {
    if (j.is_array()) {
        v = {j.at(0).get<float>(), j.at(1).get<float>()};
    } else {
        v = {j.value("x", 0.0f), j.value("y", 0.0f)};
    }
}
void to_json(nlohmann::json& j, const Vector3& v) {
    j = nlohmann::json::array({v.x, v.y, v.z});
}
void from_json(const nlohmann::json& j, Vector3& v) {
    if (j.is_array()) {
        // A two-element array is accepted, with z = 0; a shorter one makes at() throw.
        v = {j.at(0).get<float>(), j.at(1).get<float>(), j.size() > 2 ? j.at(2).get<float>() : 0.0f};
    } else {
        v = {j.value("x", 0.0f), j.value("y", 0.0f), j.value("z", 0.0f)};
    }
}
void to_json(nlohmann::json& j, const Color& c) {
    j = nlohmann::json::array({c.r, c.g, c.b, c.a});
}
void from_json(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        const std::string_view body = (!s.empty() && s[0] == '#') ? std::string_view(s).substr(1) : s;
        // FromHex would quietly answer black for a wrong length, so the length is tested here and
        // reported with the text.
        if (body.size() != 6 && body.size() != 8)
            throw nlohmann::json::other_error::create(501, "bad colour " + s, &j);
        c = Color::FromHex(s);
    } else if (j.is_array()) {
        c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
             j.size() > 3 ? j.at(3).get<float>() : 1.0f};
    } else {
        // Missing channels count as 1, so an empty object reads as opaque white.
        c = {j.value("r", 1.0f), j.value("g", 1.0f), j.value("b", 1.0f), j.value("a", 1.0f)};
    }
}

}  // namespace engine
