// A 3D rigid body (simulated by Bullet; no Bullet type appears here).
//
// Rules:
// - A dynamic body moves its object: after every fixed step the object's Transform gets the body's
//   world pose. Moving the Transform yourself teleports the body at the next step (velocity kept).
// - The body's shape is the colliders on its object and on children that have no Rigidbody of their
//   own. A body without colliders still falls. The centre of mass is the object's origin.
// - Settings are plain fields, read at every fixed step; change them at any time.
// - isKinematic: the body follows its Transform instead, moved smoothly through the step so that it
//   pushes the dynamic bodies it meets; forces and contacts do not move it. Going kinematic keeps the
//   velocity the body had and going dynamic again resumes it.
// - drag slows the body by 1 / (1 + drag * dt) every fixed step dt; angularDrag likewise its spin.
// - velocity and angularVelocity are the state after the last step; setting them wakes the body.
//   Angular velocity is in degrees per second about the world axes (every angle at the engine's API
//   is in degrees), so a 3D spin about z and a Rigidbody2D's angularVelocity are the same number.
// - constraints freeze world axes. Fruits use FreezePositionZ | FreezeRotationX | FreezeRotationY:
//   they stay in their plane and spin about z only.
// - A body sleeps once it and everything touching it has been slower than 0.1 unit/s and 0.2 rad/s
//   for a second; a contact with an awake body, a force, a velocity change or a teleport wakes it.
#pragma once

#include <cstdint>

#include "engine/Object.hpp"
#include "engine/Template.hpp"

namespace engine {

namespace detail {
struct BodyState3D;
class World3D;
template <class Derived, class ColliderState, class BodyState, class Pair>
class WorldCommon;
}  // namespace detail

enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

enum class ForceMode : int32_t {
    Force = 0,           // newtons, spread over the next fixed step
    Impulse = 1,         // newton-seconds, at once
    VelocityChange = 2,  // units per second, at once, whatever the mass
    Acceleration = 5,    // units per second squared, over the next fixed step, whatever the mass
};

class Rigidbody final : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    ~Rigidbody() override;

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 degreesPerSecond);
    // The body's world pose as of the last step (its Transform's while it is not in a world).
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // Takes mass, drag, angularDrag, useGravity, isKinematic and constraints from `source` (a
    // template body, usually on an inactive object). Velocity is not a setting: carry it yourself.
    void CopySettingsFrom(const Rigidbody& source);

private:
    friend class detail::World3D;
    template <class Derived, class ColliderState, class BodyState, class Pair>
    friend class detail::WorldCommon;
    void OnEnable() override;
    void OnDisable() override;

    detail::BodyState3D* m_state = nullptr;
    Vector3 m_velocity{};         // kept while the body is outside a world
    Vector3 m_angularVelocity{};  // radians per second, likewise
};

}  // namespace engine

VDD_ENUM_NAMES(engine::RigidbodyConstraints,
               {{"None", engine::RigidbodyConstraints::None},
                {"FreezePositionX", engine::RigidbodyConstraints::FreezePositionX},
                {"FreezePositionY", engine::RigidbodyConstraints::FreezePositionY},
                {"FreezePositionZ", engine::RigidbodyConstraints::FreezePositionZ},
                {"FreezeRotationX", engine::RigidbodyConstraints::FreezeRotationX},
                {"FreezeRotationY", engine::RigidbodyConstraints::FreezeRotationY},
                {"FreezeRotationZ", engine::RigidbodyConstraints::FreezeRotationZ},
                {"FreezePosition", engine::RigidbodyConstraints::FreezePosition},
                {"FreezeRotation", engine::RigidbodyConstraints::FreezeRotation},
                {"FreezeAll", engine::RigidbodyConstraints::FreezeAll}});
VDD_ENUM_NAMES(engine::ForceMode, {{"Force", engine::ForceMode::Force},
                                   {"Impulse", engine::ForceMode::Impulse},
                                   {"VelocityChange", engine::ForceMode::VelocityChange},
                                   {"Acceleration", engine::ForceMode::Acceleration}});
