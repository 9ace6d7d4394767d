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
// - A sleeping body, and a collider on one (or static), whose settings are as applied and whose
//   Transform chain holds the local values of its last read (PoseWatch) is not read again: a
//   settled pile costs a comparison per body. Anything that moves the chain, a parent included, or
//   changes a setting brings the full read back for that step.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/WorldCommon.hpp"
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
    WorldPose pose;  // world pose read this step
    // The last full read, to skip the next while nothing changed.
    PoseWatch watch;
    Vector2 readOffset{}, readSize{};  // the component's shape fields (a circle: radius in x)
    uint64_t readEpoch = 0;
    uint64_t readBodyPose = 0;  // the body's poseReads then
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
    WorldPose pose;
    uint64_t poseReads = 0;  // how often `pose` was read: colliders on the object follow it
    PoseWatch watch;         // the chain as `pose` was read; forgotten when the step writes it
    b2Vec2 writtenPosition{0, 0};
    float writtenAngle = 0;
    Quaternion writtenRotation{};  // as written to the Transform, to notice a teleport without trigonometry
    b2Vec2 savedLinear{0, 0};      // velocity kept while kinematic
    float savedAngular = 0;
    bool awakeAtStart = false;
};

// A trigger overlap (solid touches need no state: Box2D reports each once).
struct TriggerPair2D {
    static constexpr bool trigger = true;
    ColliderState2D* a = nullptr;  // lower id
    ColliderState2D* b = nullptr;
    bool announced = false;  // the enter was delivered
};

class World2D final : public WorldCommon<World2D, ColliderState2D, BodyState2D, TriggerPair2D>,
                      b2ContactListener,
                      b2ContactFilter {
public:
    explicit World2D(Runtime& runtime);
    ~World2D() override;

    Collider2D* OverlapPoint(Vector2 point, int layerMask);
    PhysicsStats Stats() const;
    bool RestartIfEmpty();

    // A body's motion, in units (and radians) per second.
    Vector2 Velocity(const BodyState2D& st) const;
    float AngularVelocity(const BodyState2D& st) const;
    void SetVelocity(BodyState2D& st, Vector2 v);
    void SetAngularVelocity(BodyState2D& st, float w);
    void AddForce(BodyState2D& st, Vector2 force, ForceMode2D mode);
    bool IsSleeping(const BodyState2D& st) const;
    void Sleep(BodyState2D& st);
    void WakeUp(BodyState2D& st);

    void FixedStep(float dt) override;

private:
    friend class WorldCommon<World2D, ColliderState2D, BodyState2D, TriggerPair2D>;
    static ColliderState2D* StateOf(b2Fixture* f) {
        return reinterpret_cast<ColliderState2D*>(f->GetUserData().pointer);
    }

    // b2ContactListener / b2ContactFilter, called by Box2D inside Step (and while destroying).
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    // Membership hooks of the common world.
    void MakeBody(BodyState2D& st);
    void LeaveBody(BodyState2D& st);
    void JoinCollider(ColliderState2D& cs) { Attach(cs, BodyFor(*cs.collider)); }
    void LeaveCollider(ColliderState2D& cs) { Detach(cs); }

    void Attach(ColliderState2D& cs, BodyState2D* body);
    void Detach(ColliderState2D& cs);
    void ReattachBelow(GameObject& root);
    void BuildFixture(ColliderState2D& cs);
    bool ComputeShape(ColliderState2D& cs, const WorldPose& pose);  // true when the shape changed
    void ApplyShape(ColliderState2D& cs);
    void ApplyMass(BodyState2D& st);
    void ApplyType(BodyState2D& st, RigidbodyType2D type);
    void WakeContacts(b2Body* body);
    void RefilterAll();
    // Ends the trigger overlaps of a collider whose fixture goes away. `later`: announced ones get
    // their exits after the step (inside the step no user code may run); else they are collected
    // into `now` for the caller to deliver once its change is complete.
    using Announced = std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>>;
    void EndTriggersOf(ColliderState2D& cs, Announced* now);
    static Vector2 ShapeSize(const Collider2D& c);  // a circle: its radius in x
    bool BodyQuiet(const BodyState2D& st, const PoseWatch* checked) const;
    bool ColliderQuiet(const ColliderState2D& cs) const;
    void SyncBodies(float dt);
    void SyncColliders();
    void FinishStep();

    std::unique_ptr<b2World> m_world;
    bool m_inStep = false;
};

}  // namespace engine::detail
