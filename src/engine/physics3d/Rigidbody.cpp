/*
 * Gives scripts access to a body's motion and registers the 3D physics components for templates.
 * While m_state is set, calls go to the world. Otherwise velocity is kept in the component's own
 * fields, pose comes from the Transform, and sleep calls do nothing. The last part reads component
 * settings from JSON.
 */
#include "engine/physics3d/Rigidbody.hpp"

#include <algorithm>

#include "engine/Template.hpp"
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

// Outside the world a NaN or infinite vector is dropped and the earlier velocity stays.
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
    // Both the world and m_angularVelocity work in radians, so the conversion comes before the
    // branch: 180 degrees per second is stored as about 3.14.
    const Vector3 w = degreesPerSecond * kDeg2Rad;
    if (m_state)
        m_state->world->SetAngularVelocity(*m_state, w);
    else if (detail::Finite(w))
        m_angularVelocity = w;
}

Vector3 Rigidbody::position() const {
    if (!m_state) return transform().position();
    // Reads Bullet's own transform, not the object's, so the two can differ between steps. The
    // casts matter when Bullet is built with double precision scalars.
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
    // An impulse of 6 on mass 2 adds 3 units per second. The lower limit on mass avoids a division
    // by zero. Force and Acceleration match neither test and are lost, since there is no step to
    // spread them over.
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

// ---- template registration (here, with the body that World3D needs, so that any use of 3D physics links all
// three types) ----

namespace engine {
namespace {

// The members are inherited, so &T::isTrigger has type bool Collider::* and not bool T::*; the
// field types are therefore spelled out. The extra template keyword is needed because the type of
// t depends on T.
template <class T>
void MaterialFields(ComponentTypeBuilder<T>& t) {
    t.template Field<bool>("isTrigger", &T::isTrigger)
        .template Field<float>("friction", &T::friction)
        .template Field<float>("bounciness", &T::bounciness);
}

// Accepts a number, a name or a flat list mixing both, and ORs them together: FreezePositionZ and
// FreezeRotationX give 8 | 16 = 24. An empty list gives None. The result is assigned only at the
// end, so any error leaves the body's constraints as they were.
void ReadConstraints(Rigidbody& rb, const nlohmann::json& j, LoadContext& ctx) {
    auto one = [&](const nlohmann::json& e, int32_t& out) {
        if (e.is_number_integer()) {
            // Integers are taken as raw flag bits, without a check against the named members.
            out |= e.get<int32_t>();
            return true;
        }
        if (e.is_string()) {
            if (auto v = EnumFromName<RigidbodyConstraints>(e.get<std::string>())) {
                out |= static_cast<int32_t>(*v);
                return true;
            }
            ctx.Error("field 'constraints': unknown member name '" + e.get<std::string>() + "'");
            return false;
        }
        ctx.Error("field 'constraints' must be a number, a name or a list of names");
        return false;
    };
    int32_t value = 0;
    if (j.is_array()) {
        // Stops at the first bad entry, so at most one error is reported per field. A list inside
        // the list is an error too, because entries are not unpacked further.
        for (const auto& e : j)
            if (!one(e, value)) return;
    } else if (!one(j, value)) {
        return;
    }
    rb.constraints = static_cast<RigidbodyConstraints>(value);
}

// Initialising this constant runs the registrations once during static initialisation; the value
// itself carries no information.
const bool kRegistered = [] {
    RegisterComponent<Rigidbody>("Rigidbody", [](auto& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Custom("constraints", &ReadConstraints);
    });
    RegisterComponent<SphereCollider>("SphereCollider", [](auto& t) {
        MaterialFields(t);
        t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    });
    RegisterComponent<BoxCollider>("BoxCollider", [](auto& t) {
        MaterialFields(t);
        t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    });
    return true;
}();

}  // namespace
}  // namespace engine
