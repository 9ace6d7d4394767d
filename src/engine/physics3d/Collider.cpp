/*
 * Enters colliders into the 3D world while they are enabled and measures their world boxes.
 * m_state starts null and links a component to the world, so removal and the body lookup test it
 * first. The boxes need only the Transform and the component's own fields.
 */
#include "engine/physics3d/Collider.hpp"

#include <cmath>

#include "engine/physics3d/World3D.hpp"

namespace engine {

Collider::~Collider() {
    if (m_state) m_state->world->RemoveCollider(*this);
}

void Collider::OnEnable() {
    detail::World3D::Get().AddCollider(*this);
}

void Collider::OnDisable() {
    if (m_state) m_state->world->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return m_state && m_state->body ? m_state->body->rb : nullptr;
}

void Collider::CopySettingsFrom(const Collider& source) {
    isTrigger = source.isTrigger;
    friction = source.friction;
    bounciness = source.bounciness;
}

Bounds SphereCollider::bounds() const {
    const WorldPose p = WorldPose::Of(transform());
    // Scale (1, -3, 2) with radius 0.5 gives r = 0.5 * 3 = 1.5, while the centre offset is still
    // scaled per axis, sign included.
    const float scale =
        std::fmax(std::fabs(p.scale.x), std::fmax(std::fabs(p.scale.y), std::fabs(p.scale.z)));
    const float r = std::fabs(radius) * scale;
    return {p.position + p.rotation * Vector3::Scale(center, p.scale), {r, r, r}};
}

void SphereCollider::CopySettingsFrom(const SphereCollider& source) {
    Collider::CopySettingsFrom(source);
    center = source.center;
    radius = source.radius;
}

Bounds BoxCollider::bounds() const {
    const WorldPose p = WorldPose::Of(transform());
    const Vector3 half = Vector3::Scale(size, p.scale) * 0.5f;
    const Vector3 ax = p.rotation * Vector3{std::fabs(half.x), 0, 0};
    const Vector3 ay = p.rotation * Vector3{0, std::fabs(half.y), 0};
    const Vector3 az = p.rotation * Vector3{0, 0, std::fabs(half.z)};
    // Summing absolute parts reaches the farthest corner on each world axis: half sizes (1, 2, 1)
    // turned 90 degrees about z give extents (2, 1, 1).
    const Vector3 extents{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                          std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                          std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return {p.position + p.rotation * Vector3::Scale(center, p.scale), extents};
}

void BoxCollider::CopySettingsFrom(const BoxCollider& source) {
    Collider::CopySettingsFrom(source);
    center = source.center;
    size = source.size;
}

}  // namespace engine
