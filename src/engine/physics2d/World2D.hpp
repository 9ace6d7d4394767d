// The Box2D world behind Rigidbody2D, Collider2D and Physics2D. Engine-internal: only the physics2d
// .cpp files include this header (it is the one place Box2D's headers are seen).
//
// Shape of the world:
// - Every Rigidbody2D is a b2Body; its colliders are fixtures on it, placed in the body's frame.
// - A collider without a body gets a static b2Body of its own at its Transform.
// - Shapes are resized in place (never re-created), so a growing collider keeps its contacts.
// - Box2D's own mass computation is replaced: the body's mass is the component's, centred on the
//   body's origin, with the inertia of its shapes scaled to that mass.
// - Each fixed step: read the Transforms (teleports, kinematic targets, settings, shapes), one Box2D
//   step, write the Transforms back, deliver what the contact listener recorded during the step.
//   Box2D reports a touch once when it starts, so no extra hysteresis is needed here.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics2d/Physics2D.hpp"

namespace engine::detail {

class World2D;
struct BodyState2D;

struct ColliderState2D {
    World2D* world = nullptr;
    uint32_t id = 0;
    Collider2D* collider = nullptr;
    Ref<Collider2D> ref;
    BodyState2D* body = nullptr;  // the body it belongs to; none: static, with `own`
    b2Body* own = nullptr;
    b2Fixture* fixture = nullptr;
    // What the shape was built from, to notice changes.
    float radius = 0;
    b2Vec2 half{0, 0};
    b2Vec2 center{0, 0};  // in the body's frame
    float angle = 0;      // the shape's rotation in the body's frame
    bool trigger = false;
    float friction = 0, bounciness = 0;
    int layer = 0;
    bool onBodyObject = false;
    Pose pose;  // world pose read this step
};

struct BodyState2D {
    World2D* world = nullptr;
    Rigidbody2D* rb = nullptr;
    Ref<Rigidbody2D> ref;
    b2Body* body = nullptr;
    std::vector<ColliderState2D*> parts;
    // Settings as applied.
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float mass = 1;
    bool freezeRotation = false;
    bool simulated = true;
    // Per step.
    Pose pose;
    b2Vec2 writtenPosition{0, 0};
    float writtenAngle = 0;
    Quaternion writtenRotation{};  // as written to the Transform, to notice a teleport without trigonometry
    b2Vec2 savedLinear{0, 0};      // velocity kept while kinematic
    float savedAngular = 0;
    bool awakeAtStart = false;
};

class World2D final : public IFixedStepper, b2ContactListener, b2ContactFilter {
public:
    static World2D* Find();
    static World2D& Get();

    explicit World2D(Runtime& runtime);
    ~World2D() override;

    void FixedStep(float dt) override;

    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);

    Vector2 Velocity(const BodyState2D& st) const;
    void SetVelocity(BodyState2D& st, Vector2 v);
    float AngularVelocity(const BodyState2D& st) const;  // radians per second
    void SetAngularVelocity(BodyState2D& st, float w);
    void AddForce(BodyState2D& st, Vector2 force, ForceMode2D mode);
    void Sleep(BodyState2D& st);
    void WakeUp(BodyState2D& st);
    bool IsSleeping(const BodyState2D& st) const;

    Collider2D* OverlapPoint(Vector2 point, int layerMask);
    void SetIgnoreLayerCollision(int a, int b, bool ignore);
    bool IgnoresLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const;
    bool queriesHitTriggers = true;
    PhysicsStats Stats() const;

private:
    struct TriggerPair {
        ColliderState2D* a = nullptr;  // lower id
        ColliderState2D* b = nullptr;
        bool announced = false;  // the enter was delivered
    };
    enum class EventKind : uint8_t { Begin, Enter, Exit, ForcedExit };
    struct Event {
        EventKind kind;
        uint32_t idA, idB;
        Ref<Collider2D> a, b;
        Vector2 point, normal;  // normal from b towards a
        Vector2 velocityA, velocityB;
    };

    static uint64_t PairKey(uint32_t x, uint32_t y) {
        return x < y ? (uint64_t(x) << 32) | y : (uint64_t(y) << 32) | x;
    }
    static ColliderState2D* StateOf(b2Fixture* f) {
        return reinterpret_cast<ColliderState2D*>(f->GetUserData().pointer);
    }

    // b2ContactListener / b2ContactFilter, called by Box2D inside Step (and while destroying).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    BodyState2D* BodyFor(Collider2D& collider) const;
    void Attach(ColliderState2D& cs, BodyState2D* body);
    void Detach(ColliderState2D& cs);
    void ReattachBelow(GameObject& root);
    void BuildFixture(ColliderState2D& cs);
    bool ComputeShape(ColliderState2D& cs, const Pose& pose);  // true when the shape changed
    void ApplyShape(ColliderState2D& cs);
    void ApplyMass(BodyState2D& st);
    void ApplyType(BodyState2D& st, RigidbodyType2D type);
    void WakeContacts(b2Body* body);
    // Ends the trigger overlaps of a collider whose fixture goes away. `later`: announced ones get
    // their exits after the step (inside the step no user code may run); else they are collected
    // into `now` for the caller to deliver once its change is complete.
    using Announced = std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>>;
    void EndTriggersOf(ColliderState2D& cs, Announced* now);
    void SendExits(const Announced& pairs);
    void SyncBodies(float dt);
    void SyncColliders();
    void FinishStep();
    void Deliver();
    bool Live(const Ref<Collider2D>& c, uint32_t id) const;
    void SendCollision(ColliderState2D& self, ColliderState2D& other, const Event& e, bool selfIsA);
    void SendTrigger(Collider2D& self, Collider2D& other, bool enter);

    Runtime& m_runtime;
    std::unique_ptr<b2World> m_world;
    std::vector<std::unique_ptr<BodyState2D>> m_bodies;
    std::vector<std::unique_ptr<ColliderState2D>> m_colliders;
    std::unordered_map<uint64_t, TriggerPair> m_triggers;
    std::vector<Event> m_events;
    uint32_t m_ignore[LayerMask::kLayerCount] = {};
    bool m_anyIgnored = false;
    bool m_inStep = false;
    uint32_t m_nextId = 1;
    PhysicsStats m_counts;
};

}  // namespace engine::detail
