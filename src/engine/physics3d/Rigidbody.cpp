#include "engine/physics3d/Rigidbody.hpp"

#include <algorithm>

#include "engine/physics3d/World3D.hpp"

namespace engine {

Rigidbody::~Rigidbody() {
    if (m_state) m_state->world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    detail::World3D::Get().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (m_state) m_state->world->RemoveBody(*this);
}

Vector3 Rigidbody::velocity() const {
    return m_state ? m_state->world->Velocity(*m_state) : m_velocity;
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (m_state)
        m_state->world->SetVelocity(*m_state, v);
    else if (detail::Finite(v))
        m_velocity = v;
}

Vector3 Rigidbody::angularVelocity() const {
    const Vector3 w = m_state ? m_state->world->AngularVelocity(*m_state) : m_angularVelocity;
    return w * kRad2Deg;
}

void Rigidbody::SetAngularVelocity(Vector3 degreesPerSecond) {
    const Vector3 w = degreesPerSecond * kDeg2Rad;
    if (m_state)
        m_state->world->SetAngularVelocity(*m_state, w);
    else if (detail::Finite(w))
        m_angularVelocity = w;
}

Vector3 Rigidbody::position() const {
    if (!m_state) return transform().position();
    const btVector3& o = m_state->body->getWorldTransform().getOrigin();
    return {static_cast<float>(o.x()), static_cast<float>(o.y()), static_cast<float>(o.z())};
}

Quaternion Rigidbody::rotation() const {
    if (!m_state) return transform().rotation();
    const btQuaternion q = m_state->body->getWorldTransform().getRotation();
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (m_state) {
        m_state->world->AddForce(*m_state, force, mode);
        return;
    }
    // Outside a world only the instant kinds mean anything.
    if (!detail::Finite(force) || isKinematic) return;
    if (mode == ForceMode::Impulse) m_velocity += force / std::max(1e-4f, mass);
    if (mode == ForceMode::VelocityChange) m_velocity += force;
}

void Rigidbody::Sleep() {
    if (m_state) m_state->world->Sleep(*m_state);
}

void Rigidbody::WakeUp() {
    if (m_state) m_state->world->WakeUp(*m_state);
}

bool Rigidbody::IsSleeping() const {
    return m_state ? m_state->world->IsSleeping(*m_state) : false;
}

void Rigidbody::CopySettingsFrom(const Rigidbody& source) {
    mass = source.mass;
    drag = source.drag;
    angularDrag = source.angularDrag;
    useGravity = source.useGravity;
    isKinematic = source.isKinematic;
    constraints = source.constraints;
}

}  // namespace engine
