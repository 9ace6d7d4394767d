/*
 * Joins 2D colliders to the physics world and computes their world-space bounds. Enabling adds the
 * collider to the current Runtime's world, which sets m_state; disabling or destroying leaves
 * through that state. Bounds come from the Transform and the fields alone, so they need no world.
 */
#include "engine/physics2d/Collider2D.hpp"

#include <cmath>

#include "engine/physics2d/World2D.hpp"

namespace engine {

Collider2D::~Collider2D() {
    // RemoveCollider clears m_state, so a collider already disabled is not removed twice.
    if (m_state) m_state->world->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
    detail::World2D::Get().AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (m_state) m_state->world->RemoveCollider(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return m_state && m_state->body ? m_state->body->rb : nullptr;
}

void Collider2D::CopySettingsFrom(const Collider2D& source) {
    isTrigger = source.isTrigger;
    offset = source.offset;
    friction = source.friction;
    bounciness = source.bounciness;
}

namespace {
// The shape's centre and rotation in the plane, as the world builds them.
struct Placement {
    Vector3 center;
    float angle;
    Vector3 scale;
};
Placement PlacementOf(const Collider2D& c) {
    const WorldPose p = WorldPose::Of(c.transform());
    const float angle = detail::TwistAngleZ(p.rotation);
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Scaled before it is turned: offset (1, 0) at scale 2 and a quarter turn puts the centre 2
    // units along +y.
    const float ox = c.offset.x * p.scale.x, oy = c.offset.y * p.scale.y;
    return {
        {p.position.x + cs * ox - sn * oy, p.position.y + sn * ox + cs * oy, p.position.z}, angle, p.scale};
}
}  // namespace

Bounds CircleCollider2D::bounds() const {
    const Placement p = PlacementOf(*this);
    const float r = std::fabs(radius) * detail::MaxAbs(p.scale.x, p.scale.y);
    return {p.center, {r, r, 0}};
}

void CircleCollider2D::CopySettingsFrom(const CircleCollider2D& source) {
    Collider2D::CopySettingsFrom(source);
    radius = source.radius;
}

Bounds BoxCollider2D::bounds() const {
    const Placement p = PlacementOf(*this);
    const float hx = std::fabs(size.x * p.scale.x) * 0.5f, hy = std::fabs(size.y * p.scale.y) * 0.5f;
    // Absolute values keep the extents positive at any angle: half extents 1 by 0.5 turned 90
    // degrees give 0.5 by 1.
    const float c = std::fabs(std::cos(p.angle)), s = std::fabs(std::sin(p.angle));
    return {p.center, {c * hx + s * hy, s * hx + c * hy, 0}};
}

void BoxCollider2D::CopySettingsFrom(const BoxCollider2D& source) {
    Collider2D::CopySettingsFrom(source);
    size = source.size;
}

}  // namespace engine
