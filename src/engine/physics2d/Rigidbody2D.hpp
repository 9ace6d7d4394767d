// A 2D rigid body in the x-y plane (simulated by Box2D; no Box2D type appears here).
//
// Rules:
// - A Dynamic body moves its object: after every fixed step the object's Transform gets the body's
//   x, y and angle (its z is left alone; its rotation becomes a rotation about z). Moving the
//   Transform yourself teleports the body at the next step, velocity kept.
// - The body's shape is the 2D colliders on its object and on children without a Rigidbody2D of
//   their own. The centre of mass is the object's origin; `mass` is the body's whole mass.
// - Kinematic bodies follow their Transform: each step the body is given the velocity that brings it
//   to the Transform's pose by the end of the step, so it pushes the dynamic bodies it meets (a
//   rotating container keeps its contents). Static bodies follow their Transform by jumping.
// - Settings are plain fields, read at every fixed step. drag is the linear damping:
//   v *= 1 / (1 + drag * dt) each step; angularDrag likewise for spin.
// - simulated = false takes the body out of the simulation (no contacts, no triggers, no motion)
//   and keeps its velocity for when it comes back; its trigger overlaps end with OnTriggerExit2D,
//   and on its return Box2D finds its touches afresh (they are reported again).
// - angularVelocity is in degrees per second (the same number as a 3D spin about z).
// - Bodies sleep once they and everything touching them have been still for half a second.
#pragma once

#include <cstdint>

#include "engine/Object.hpp"
#include "engine/Template.hpp"

namespace engine {

namespace detail {
struct BodyState2D;
class World2D;
template <class Derived, class ColliderState, class BodyState, class Pair>
class WorldCommon;
}  // namespace detail

enum class RigidbodyType2D : int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };

enum class ForceMode2D : int32_t {
    Force = 0,    // newtons, over the next fixed step
    Impulse = 1,  // newton-seconds, at once
};

class Rigidbody2D final : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    float gravityScale = 1;
    bool freezeRotation = false;
    bool simulated = true;

    ~Rigidbody2D() override;

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    float angularVelocity() const;  // degrees per second, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);
    // The body's pose as of the last step (its Transform's while it is not in a world).
    Vector2 position() const;
    float rotation() const;  // degrees

    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Takes bodyType, mass, drag, angularDrag, gravityScale, freezeRotation and simulated from `source`
    // (a template body, usually on an inactive object). Velocity is not a setting: carry it yourself.
    void CopySettingsFrom(const Rigidbody2D& source);

private:
    friend class detail::World2D;
    template <class Derived, class ColliderState, class BodyState, class Pair>
    friend class detail::WorldCommon;
    void OnEnable() override;
    void OnDisable() override;

    detail::BodyState2D* m_state = nullptr;
    Vector2 m_velocity{};         // kept while the body is outside a world
    float m_angularVelocity = 0;  // radians per second, likewise
};

}  // namespace engine

VDD_ENUM_NAMES(engine::RigidbodyType2D, {{"Dynamic", engine::RigidbodyType2D::Dynamic},
                                         {"Kinematic", engine::RigidbodyType2D::Kinematic},
                                         {"Static", engine::RigidbodyType2D::Static}});
VDD_ENUM_NAMES(engine::ForceMode2D,
               {{"Force", engine::ForceMode2D::Force}, {"Impulse", engine::ForceMode2D::Impulse}});
