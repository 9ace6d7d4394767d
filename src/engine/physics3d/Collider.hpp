// 3D colliders: the shapes of bodies, static geometry and trigger volumes.
//
// Rules:
// - A collider belongs to the Rigidbody on its object or on the nearest ancestor; with none it is
//   static and follows its Transform (moving static colliders is allowed but teleports them: use a
//   kinematic Rigidbody for anything that moves often, such as a rotating container).
// - Shapes scale with the Transform's lossy scale: a sphere by the largest axis, a box per axis. A
//   collider grows with its object (scale from 0) or with its own radius/size; either may change
//   every frame without breaking contacts.
// - isTrigger: the collider does not collide; it reports OnTriggerEnter/OnTriggerExit instead.
//   A trigger pair needs a Rigidbody on at least one side (two static colliders never meet).
// - friction and bounciness are the surface material. Two surfaces combine by averaging; bounces
//   slower than 1 unit/s do not bounce at all.
// - Contact and trigger reports are delivered after the fixed step to every enabled component of
//   the collider's object and of its body's object: OnCollisionEnter(const Collision&) once when a
//   pair starts touching (at least one side dynamic), OnTriggerEnter/Exit(Collider& other). A pair
//   that stays in touch reports nothing more; it must really separate for a few steps before a new
//   touch counts again. Disabling or destroying a collider ends its trigger overlaps at once: the
//   other side gets OnTriggerExit there and then (a trigger that was entered always gets its exit).
// - Settings are plain fields, read at every fixed step.
#pragma once

#include <cstdint>

#include "engine/Object.hpp"
#include "engine/physics/Bounds.hpp"

namespace engine {

namespace detail {
struct ColliderState3D;
class World3D;
template <class Derived, class ColliderState, class BodyState, class Pair>
class WorldCommon;
}  // namespace detail

class Rigidbody;

class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.1f;

    ~Collider() override;

    // The body this collider belongs to while it is in the world; none for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape, computed from the Transform (works on inactive objects).
    virtual Bounds bounds() const = 0;

    // Takes isTrigger, friction and bounciness from `source`.
    void CopySettingsFrom(const Collider& source);

protected:
    enum class ShapeKind : uint8_t { Sphere, Box };
    explicit Collider(ShapeKind kind) : m_kind(kind) {}

private:
    friend class detail::World3D;
    template <class Derived, class ColliderState, class BodyState, class Pair>
    friend class detail::WorldCommon;
    void OnEnable() override;
    void OnDisable() override;

    ShapeKind m_kind;
    detail::ColliderState3D* m_state = nullptr;
};

class SphereCollider final : public Collider {
public:
    Vector3 center{};  // in the object's local space
    float radius = 0.5f;

    SphereCollider() : Collider(ShapeKind::Sphere) {}
    Bounds bounds() const override;
    using Collider::CopySettingsFrom;
    // Takes the material, isTrigger, center and radius.
    void CopySettingsFrom(const SphereCollider& source);
};

class BoxCollider final : public Collider {
public:
    Vector3 center{};  // in the object's local space
    Vector3 size{1, 1, 1};

    BoxCollider() : Collider(ShapeKind::Box) {}
    Bounds bounds() const override;
    using Collider::CopySettingsFrom;
    // Takes the material, isTrigger, center and size.
    void CopySettingsFrom(const BoxCollider& source);
};

}  // namespace engine
