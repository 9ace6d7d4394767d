// The Bullet world behind Rigidbody, Collider and Physics. Engine-internal: only the physics3d .cpp
// files include this header (it is the one place Bullet's headers are seen).
//
// Shape of the world:
// - Every Rigidbody is a btRigidBody. Its non-trigger colliders are its shape: the collider's own
//   shape when there is one collider sitting at the body's origin, else a compound of them.
// - Pairs: sphere–box takes Bullet's direct test, sphere against a compound of boxes (a fruit and
//   the container) SphereBoxesAlgorithm; everything else Bullet's defaults.
// - A static collider, and every trigger (static or riding on a body), is a btCollisionObject of its
//   own. Triggers never respond to contacts; static objects are kept asleep so that resting bodies
//   cost nothing against them.
// - Each fixed step: read the Transforms (teleports, kinematic targets, changed settings and shapes),
//   run Physics::kSubsteps Bullet steps (kinematic bodies move a fraction of the way in each), apply
//   drag, write the Transforms back, turn the persistent manifolds into touching pairs, deliver.
//   A static collider whose settings are as applied and whose Transform chain holds the local
//   values of its last read (PoseWatch) is not read again; moving any Transform of the chain, or a
//   setting, brings the full read back.
// - Touching pairs have hysteresis: a pair begins when a contact point reaches the surface and ends
//   only after several steps without any point, and never while both sides are asleep or static.
//   Bullet's manifolds otherwise drop and regain points between steps, which read as fresh touches.
#pragma once

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/WorldCommon.hpp"
#include "engine/physics3d/Physics.hpp"
#include "engine/physics3d/SphereBoxes.hpp"

namespace engine::detail {

struct BodyState3D;
class World3D;

// How contact points become touching pairs (see above). Process-wide; the benchmark turns the
// hysteresis off to count what a plain diff of the manifolds would report.
struct ContactHysteresis {
    float touchDistance = 0.005f;  // a point this close starts a touch
    bool anyPointKeeps = true;     // any manifold point keeps a touch going (else only touching ones)
    int endSteps = 3;              // steps without a keeping point before the touch ends
    bool restingKeeps = true;      // a pair whose sides both rest never ends
};
ContactHysteresis& ContactTuning();

struct ColliderState3D {
    World3D* world = nullptr;
    uint32_t id = 0;
    Collider* collider = nullptr;
    Ref<Collider> ref;
    BodyState3D* body = nullptr;  // the body it rides on; none: static
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static colliders and every trigger
    btTransform local =
        btTransform::getIdentity();  // shape pose in the body's frame (own object: in the collider's)
    // What the shape was built from, to notice changes.
    btScalar radius = 0;
    btVector3 halfExtents{0, 0, 0};
    Vector3 builtScale{1, 1, 1};
    Vector3 center{};
    bool trigger = false;
    float friction = 0, bounciness = 0;
    int layer = 0;
    bool onBodyObject = false;  // sits on the body's own object (no relative pose to track)
    WorldPose pose;             // world pose read this step (own objects)
    // The last full read, to skip the next while nothing changed.
    PoseWatch watch;
    Vector3 readCenter{}, readSize{};  // the component's shape fields (a sphere: radius in x)
    uint64_t readEpoch = 0;
};

struct BodyState3D {
    World3D* world = nullptr;
    Rigidbody* rb = nullptr;
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState3D*> parts;     // non-trigger colliders, in compound child order
    std::vector<ColliderState3D*> triggers;  // trigger colliders riding on the body
    bool inWorld = false;
    // Settings as applied.
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // Per step.
    WorldPose pose;  // the Transform's, read at the start of the step
    btTransform written =
        btTransform::getIdentity();  // the pose last written to (or read from) the Transform
    btVector3 frozenPosition{0, 0, 0};
    btVector3 savedLinear{0, 0, 0}, savedAngular{0, 0, 0};  // velocity kept while kinematic
    btVector3 force{0, 0, 0};                               // continuous force for the next step
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0};      // velocity at the start of the step
    btTransform moveFrom = btTransform::getIdentity(), moveTo = btTransform::getIdentity();
    bool awakeAtStart = false;
};

// A pair of colliders touching or overlapping, with its hysteresis.
struct PairState3D {
    ColliderState3D* a = nullptr;  // lower id
    ColliderState3D* b = nullptr;
    bool trigger = false;
    bool active = false;     // begun (a begin or enter was recorded)
    bool announced = false;  // the trigger enter was delivered
    int missing = 0;
    uint64_t seenStep = 0;
    uint64_t touchStep = 0;  // last step with a point at the surface
    btVector3 point{0, 0, 0};
    btVector3 normalOnB{0, 0, 1};  // from b towards a
};

class World3D final : public WorldCommon<World3D, ColliderState3D, BodyState3D, PairState3D> {
public:
    explicit World3D(Runtime& runtime);
    ~World3D() override;

    void FixedStep(float dt) override;

    // Component access (the component has a state in this world).
    Vector3 Velocity(const BodyState3D& st) const;
    void SetVelocity(BodyState3D& st, Vector3 v);
    Vector3 AngularVelocity(const BodyState3D& st) const;  // radians per second
    void SetAngularVelocity(BodyState3D& st, Vector3 w);
    void AddForce(BodyState3D& st, Vector3 force, ForceMode mode);
    void Sleep(BodyState3D& st);
    void WakeUp(BodyState3D& st);
    bool IsSleeping(const BodyState3D& st) const;

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit);
    PhysicsStats Stats() const;
    bool RestartIfEmpty();

    // Owner lookup for Bullet objects.
    ColliderState3D* ColliderOf(const btCollisionObject* object, int childIndex) const;

private:
    friend class WorldCommon<World3D, ColliderState3D, BodyState3D, PairState3D>;
    // Membership hooks of the common world.
    void MakeBody(BodyState3D& st);
    void LeaveBody(BodyState3D& st);
    void JoinCollider(ColliderState3D& cs);
    void LeaveCollider(ColliderState3D& cs);
    void Attach(ColliderState3D& cs, BodyState3D* body);
    void Detach(ColliderState3D& cs);
    void MakeOwnObject(ColliderState3D& cs);
    void ReattachBelow(GameObject& root);
    void RebuildShape(BodyState3D& st);
    void ApplyMass(BodyState3D& st);
    void ApplyGravity(BodyState3D& st);
    void SetKinematic(BodyState3D& st, bool kinematic);
    void ApplyFactors(BodyState3D& st);
    void AddToWorld(BodyState3D& st);
    void RemoveFromWorld(BodyState3D& st);
    // Shape changes found by UpdateShape.
    enum ShapeChange : uint8_t { kShapeSame = 0, kShapeResized = 1, kShapeReplaced = 2, kShapeMoved = 4 };
    uint8_t UpdateShape(ColliderState3D& cs, const WorldPose& pose);
    static void ShapeFields(const Collider& c, Vector3& center, Vector3& size);  // a sphere: radius in x
    bool ColliderQuiet(const ColliderState3D& cs) const;
    btTransform LocalFor(const ColliderState3D& cs, const WorldPose& pose) const;
    void SyncBodies();
    void SyncColliders();
    void FinishStep(float dt);
    void ScanContacts();
    void BeginPair(PairState3D& p);
    bool SideAwake(const ColliderState3D& cs) const;
    Vector3 PointVelocity(const ColliderState3D& cs, const btVector3& point) const;
    void WakeAround(const btVector3& lo, const btVector3& hi);
    void RefilterAll();
    void MakeBulletWorld();

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    btSphereBoxCollisionAlgorithm::CreateFunc m_sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc m_boxSphere;
    SphereBoxesAlgorithm::CreateFunc m_sphereBoxes;
    SphereBoxesAlgorithm::CreateFunc m_boxesSphere;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    btEmptyShape m_emptyShape;

    std::vector<BodyState3D*> m_movers;  // kinematic bodies moving this step
    std::vector<BodyState3D*> m_forced;  // bodies with a continuous force this step
    uint64_t m_step = 0;
    Vector3 m_gravity{0, 0, 0};
    bool m_gravityKnown = false;
};

}  // namespace engine::detail
