/*
 * Forwards each call on a 2D body to the World2D that holds it while m_state is set, and otherwise
 * works on values kept in the component or on its Transform. Enabling joins the world and
 * disabling leaves it, so a velocity set beforehand is waiting in m_velocity when the Box2D body
 * is made. The rest registers the body and the two collider types, with their fields, for
 * templates.
 */
#include "engine/physics2d/Rigidbody2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Template.hpp"
#include "engine/physics2d/World2D.hpp"

namespace engine {

Rigidbody2D::~Rigidbody2D() {
    if (m_state) m_state->world->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() {
    detail::World2D::Get().AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (m_state) m_state->world->RemoveBody(*this);
}

Vector2 Rigidbody2D::velocity() const {
    return m_state ? m_state->world->Velocity(*m_state) : m_velocity;
}

void Rigidbody2D::SetVelocity(Vector2 v) {
    if (m_state)
        m_state->world->SetVelocity(*m_state, v);
    else if (std::isfinite(v.x) && std::isfinite(v.y))
        m_velocity = v;
}

float Rigidbody2D::angularVelocity() const {
    return (m_state ? m_state->world->AngularVelocity(*m_state) : m_angularVelocity) * kRad2Deg;
}

// Degrees come in and radians are stored: 180 becomes about 3.14. Outside a world a non-finite
// value is dropped here, as World2D does for a body inside one.
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    const float w = degreesPerSecond * kDeg2Rad;
    if (m_state)
        m_state->world->SetAngularVelocity(*m_state, w);
    else if (std::isfinite(w))
        m_angularVelocity = w;
}

Vector2 Rigidbody2D::position() const {
    if (!m_state) {
        const Vector3 p = transform().position();
        return {p.x, p.y};
    }
    const b2Vec2 p = m_state->body->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    const float radians = m_state ? m_state->body->GetAngle() : detail::TwistAngleZ(transform().rotation());
    return radians * kRad2Deg;
}

// Outside a world only an impulse on a Dynamic body has an effect: mass 2 and impulse (4, 0) add
// (2, 0) to the kept velocity. A Force needs a step to act over and is dropped. The floor of 1e-4
// is the one ApplyMass uses and keeps a zero mass from dividing by zero.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (m_state) {
        m_state->world->AddForce(*m_state, force, mode);
        return;
    }
    if (mode == ForceMode2D::Impulse && bodyType == RigidbodyType2D::Dynamic && std::isfinite(force.x) &&
        std::isfinite(force.y))
        m_velocity += force / std::max(1e-4f, mass);
}

void Rigidbody2D::Sleep() {
    if (m_state) m_state->world->Sleep(*m_state);
}

void Rigidbody2D::WakeUp() {
    if (m_state) m_state->world->WakeUp(*m_state);
}

bool Rigidbody2D::IsSleeping() const {
    return m_state ? m_state->world->IsSleeping(*m_state) : false;
}

// Only the fields change; a body already in a world takes them over at its next SyncBodies.
void Rigidbody2D::CopySettingsFrom(const Rigidbody2D& source) {
    bodyType = source.bodyType;
    mass = source.mass;
    drag = source.drag;
    angularDrag = source.angularDrag;
    gravityScale = source.gravityScale;
    freezeRotation = source.freezeRotation;
    simulated = source.simulated;
}

}  // namespace engine

// ---- template registration (here, with the body that World2D needs, so that any use of 2D physics links all
// three types) ----

namespace engine {
namespace {

template <class T>
void Collider2DFields(ComponentTypeBuilder<T>& t) {
    t.template Field<bool>("isTrigger", &T::isTrigger)
        .template Field<Vector2>("offset", &T::offset)
        .template Field<float>("friction", &T::friction)
        .template Field<float>("bounciness", &T::bounciness);
}

// The initialiser runs for its side effect; the bool only gives it something to initialise.
const bool kRegistered = [] {
    RegisterComponent<Rigidbody2D>("Rigidbody2D", [](auto& t) {
        t.Field("bodyType", &Rigidbody2D::bodyType)
            .Field("mass", &Rigidbody2D::mass)
            .Field("drag", &Rigidbody2D::drag)
            .Field("angularDrag", &Rigidbody2D::angularDrag)
            .Field("gravityScale", &Rigidbody2D::gravityScale)
            .Field("freezeRotation", &Rigidbody2D::freezeRotation)
            .Field("simulated", &Rigidbody2D::simulated);
    });
    RegisterComponent<CircleCollider2D>("CircleCollider2D", [](auto& t) {
        Collider2DFields(t);
        t.Field("radius", &CircleCollider2D::radius);
    });
    RegisterComponent<BoxCollider2D>("BoxCollider2D", [](auto& t) {
        Collider2DFields(t);
        t.Field("size", &BoxCollider2D::size);
    });
    return true;
}();

}  // namespace
}  // namespace engine
