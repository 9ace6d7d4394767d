// 2D colliders: circles and boxes in the x-y plane.
//
// Rules:
// - A collider belongs to the Rigidbody2D on its object or on the nearest ancestor; with none it is
//   static and follows its Transform by jumping (give anything that moves often a Kinematic body).
// - Shapes scale with the Transform's lossy scale (x and y; a circle by the larger of the two) and may
//   change size every frame without breaking contacts, so a collider can grow in from nothing.
// - isTrigger: no collision, OnTriggerEnter2D/OnTriggerExit2D instead. Triggers (like every 2D pair)
//   need a Dynamic body on at least one side.
// - friction and bounciness are the surface material; two surfaces combine by averaging, and bounces
//   slower than 1 unit/s do not bounce.
// - Reports are delivered after the fixed step to every enabled component of the collider's object
//   and of its body's object: OnCollisionEnter2D once when a pair starts touching, OnTriggerEnter2D /
//   OnTriggerExit2D(Collider2D& other). Disabling or destroying a collider ends its trigger overlaps
//   at once: the other side gets OnTriggerExit2D there and then.
// - Settings are plain fields, read at every fixed step.
#pragma once

#include <cstdint>

#include "engine/Object.hpp"
#include "engine/physics/Bounds.hpp"

namespace engine {

namespace detail {
struct ColliderState2D;
class World2D;
template <class Derived, class ColliderState, class BodyState, class Pair>
class WorldCommon;
}  // namespace detail

class Rigidbody2D;

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vector2 offset{};  // the shape's centre in the object's local space
    float friction = 0.4f;
    float bounciness = 0.1f;

    ~Collider2D() override;

    // The body this collider belongs to while it is in the world; none for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // The world-space box around the shape (z extent 0), computed from the Transform.
    virtual Bounds bounds() const = 0;

    // Takes isTrigger, offset, friction and bounciness from `source`.
    void CopySettingsFrom(const Collider2D& source);

protected:
    enum class ShapeKind : uint8_t { Circle, Box };
    explicit Collider2D(ShapeKind kind) : m_kind(kind) {}

private:
    friend class detail::World2D;
    template <class Derived, class ColliderState, class BodyState, class Pair>
    friend class detail::WorldCommon;
    void OnEnable() override;
    void OnDisable() override;

    ShapeKind m_kind;
    detail::ColliderState2D* m_state = nullptr;
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;

    CircleCollider2D() : Collider2D(ShapeKind::Circle) {}
    Bounds bounds() const override;
    using Collider2D::CopySettingsFrom;
    // Takes the base settings and the radius.
    void CopySettingsFrom(const CircleCollider2D& source);
};

class BoxCollider2D final : public Collider2D {
public:
    Vector2 size{1, 1};

    BoxCollider2D() : Collider2D(ShapeKind::Box) {}
    Bounds bounds() const override;
    using Collider2D::CopySettingsFrom;
    // Takes the base settings and the size.
    void CopySettingsFrom(const BoxCollider2D& source);
};

}  // namespace engine
