/*
 * Keeps the list of enabled cameras and converts points between screen pixels, a camera's 0..1
 * viewport and the world. Enabling appends to the list; disabling or destroying removes, so the
 * list holds raw pointers to live cameras in enabling order. Conversions chain through the
 * viewport, and the pixel rectangle is worked out from the current screen size on each call, so a
 * resize shows at once.
 */
#include "engine/render/Camera.hpp"

#include <algorithm>

#include "engine/Runtime.hpp"

namespace engine {

namespace {
// Never destroyed: a camera may outlive static teardown order.
std::vector<Camera*>& Cameras() {
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}
}  // namespace

void to_json(nlohmann::json& j, const Rect& r) {
    j = nlohmann::json::array({r.x, r.y, r.width, r.height});
}

void from_json(const nlohmann::json& j, Rect& r) {
    if (j.is_array()) {
        // Exactly four numbers are accepted as an array; the object form below instead fills
        // missing keys with 0.
        if (j.size() != 4) throw std::invalid_argument("a rect needs [x, y, width, height]");
        r = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
    } else {
        r = {j.value("x", 0.0f), j.value("y", 0.0f), j.value("width", 0.0f), j.value("height", 0.0f)};
    }
}

Camera::~Camera() {
    Forget();
}

void Camera::OnEnable() {
    // m_listSlot is only a listed flag (1 or -1), not an index. It keeps a repeated enable from
    // adding the camera twice.
    if (m_listSlot >= 0) return;
    m_listSlot = 1;
    Cameras().push_back(this);
}

void Camera::OnDisable() {
    Forget();
}

void Camera::Forget() {
    if (m_listSlot < 0) return;
    m_listSlot = -1;
    // Erasing keeps the others in order, which main() relies on to return the earliest enabled
    // match.
    std::erase(Cameras(), this);
}

Camera* Camera::main() {
    for (Camera* c : Cameras())
        if (c->gameObject().tag == "MainCamera") return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Cameras();
}

Rect Camera::PixelRectFor(float screenWidth, float screenHeight) const {
    return {rect.x * screenWidth, rect.y * screenHeight, rect.width * screenWidth,
            rect.height * screenHeight};
}

Rect Camera::pixelRect() const {
    const ScreenState& s = Runtime::Current().screen();
    return PixelRectFor(static_cast<float>(s.width), static_cast<float>(s.height));
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    // A rect without height gives 1, avoiding a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// View space: the camera's own axes, x right, y up, z forward; scale of the camera's object is ignored.
Vector3 Camera::ViewToWorld(Vector3 view) const {
    return transform().position() + transform().rotation() * view;
}

Vector3 Camera::WorldToView(Vector3 world) const {
    // Undoes ViewToWorld in reverse order: the position comes off before the rotation is inverted.
    return transform().rotation().Inverse() * (world - transform().position());
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    const float h = orthographicSize * 2;
    // With orthographicSize 5 and aspect 2 the view is 20 by 10 units, so viewport (1, 0.5, 10)
    // becomes view (10, 0, 10).
    return ViewToWorld({(vp.x - 0.5f) * h * aspect(), (vp.y - 0.5f) * h, vp.z});
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = WorldToView(world);
    const float h = orthographicSize * 2;
    const float w = h * aspect();
    // A view of zero size maps to the centre, 0.5, instead of dividing by zero.
    return {w != 0 ? v.x / w + 0.5f : 0.5f, h != 0 ? v.y / h + 0.5f : 0.5f, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Rect r = pixelRect();
    // With r.x 400 and width 800, screen x 600 gives 0.25.
    return {r.width != 0 ? (screen.x - r.x) / r.width : 0, r.height != 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
    const Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(Vector3 vp) const {
    // The caller's z is overwritten so the ray starts on the near plane; its direction is the same
    // for every point, as the view is orthographic.
    vp.z = nearClipPlane;
    return {ViewportToWorldPoint(vp), transform().rotation() * Vector3{0, 0, 1}};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
