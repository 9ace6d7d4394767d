/*
 * Runs the engine's 3D rigid bodies and colliders on a Bullet world. A solid collider under a body
 * becomes part of that body's one shape, while triggers and bodiless colliders get a Bullet object
 * of their own; user index and pointer on the object lead back to the engine state. A fixed step
 * copies component values and poses into Bullet, advances it in substeps, writes the poses of
 * dynamic bodies back to their transforms, then turns contact manifolds into tracked pairs whose
 * beginnings and ends are recorded for delivery. The sync pass fills the lists of moving kinematic
 * bodies and of pushed bodies that the substeps then use up.
 */
#include "engine/physics3d/World3D.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// Tuned on 120 spheres (radius 0.2 to 0.35) dropped into a box, stepped at 0.02 s:
// - one Bullet step per fixed step never rests (the pile keeps creeping and sinks 0.05 deep);
//   four substeps with a 0.005 penetration slop rest in about 3 s and sink about 0.01;
// - Bullet's default sleep thresholds (0.8 unit/s for 2 s) stop slow rolls dead; 0.1 unit/s and
//   0.2 rad/s for 1 s let the pile finish settling first.
constexpr btScalar kLinearSlop = 0.005f;
constexpr btScalar kLinearSleep = 0.1f;
constexpr btScalar kAngularSleep = 0.2f;
constexpr btScalar kDeactivationSeconds = 1.0f;
// Fruits against the container's walls take the direct sphere-box test. A rocking box presses the
// pile into its walls about as deep with it as with the general convex test (the deepest overlap
// over eight soaked sessions: 0.13 and 0.15); two solver passes more than Bullet's ten keep it
// under 0.12, and the step still costs far less than with the general test.
constexpr int kSolverIterations = 12;
// Bullet gives no bounce to contacts that close slower than this, so a settling pile does not keep
// hopping on its own restitution.
constexpr btScalar kRestitutionThreshold = 1.0f;
// Triggers end at the first step without overlap: no solver jitters them.
constexpr int kTriggerEndSteps = 1;
// The user index says what the user pointer points to: a BodyState3D under kBodyTag, a
// ColliderState3D under kOwnTag. The casts in OwnerOf and ColliderOf rest on it, so tag and
// pointer must be set together.
constexpr int kBodyTag = 1;
constexpr int kOwnTag = 2;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
// Bullet's rotations are unit quaternions, so a transform's rotation is normalized before it
// becomes a basis.
btQuaternion ToBt(Quaternion q) {
    q = Normalized(q);
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}
// A Bullet transform holds no scale, so the pose's scale is dropped here. It reaches Bullet
// through the shape sizes in UpdateShape and the scaled centre in LocalFor.
btTransform ToBt(const WorldPose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}

// An exact comparison with no tolerance. In PoseDifference a basis that misses by a rounding error
// just takes the longer quaternion path.
bool Unturned(const btMatrix3x3& m) {
    return m == btMatrix3x3::getIdentity();
}

// An unturned basis gives exactly the identity quaternion, so the test needs no conversion.
bool Unturned(const btTransform& t) {
    return Unturned(t.getBasis()) || t.getRotation() == btQuaternion::getIdentity();
}

// Gives the largest single difference between two poses, over the origin's components and the
// quaternion's, as one number to hold against kPoseEpsilon or kWakeDistance. Units are mixed: a
// shift of 0.01 gives 0.01, a quarter turn about one axis about 0.71.
float PoseDifference(const btTransform& a, const btTransform& b) {
    const btVector3 d = a.getOrigin() - b.getOrigin();
    float diff = static_cast<float>(std::max({std::fabs(d.x()), std::fabs(d.y()), std::fabs(d.z())}));
    // Two unturned poses (a collider on its body's own object): the rotations are equal, and the
    // quaternion sums below would give exactly 0.
    if (Unturned(a.getBasis()) && Unturned(b.getBasis())) return std::max(diff, 0.0f);
    // q and -q are the same rotation, so both the difference and the sum are measured and the
    // smaller one counts. For (0, 0, 0, 1) against (0, 0, 0, -1) the difference peaks at 2 and the
    // sum at 0, which gives 0.
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    const btQuaternion m = qa - qb, p = qa + qb;
    const btScalar dm = std::max({std::fabs(m.x()), std::fabs(m.y()), std::fabs(m.z()), std::fabs(m.w())});
    const btScalar dp = std::max({std::fabs(p.x()), std::fabs(p.y()), std::fabs(p.z()), std::fabs(p.w())});
    return std::max(diff, static_cast<float>(std::min(dm, dp)));
}

// Replaces Bullet's default, the product of the two values. Frictions 0.4 and 0.6 give 0.5 here,
// where the product would be 0.24; a frictionless object still gets half of its partner's
// friction.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// One multiplier per world axis, 0 for a frozen axis and 1 for a free one. Bullet scales its
// impulses by them, and the velocity setters multiply by the same vector to drop the frozen
// components.
btVector3 LinearFactor(RigidbodyConstraints c) {
    return {HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
btVector3 AngularFactor(RigidbodyConstraints c) {
    return {HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

// A body's construction before its shape and mass are known.
btRigidBody::btRigidBodyConstructionInfo BodyInfo(btCollisionShape* empty) {
    // The null motion state means that poses are read from and written to the body itself. Mass
    // and inertia are placeholders until ApplyMass runs; friction and restitution match what
    // RebuildShape gives a body without parts.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, empty, btVector3(0.1f, 0.1f, 0.1f));
    info.m_linearSleepingThreshold = kLinearSleep;
    info.m_angularSleepingThreshold = kAngularSleep;
    info.m_friction = 0.4f;
    info.m_restitution = 0.1f;
    return info;
}

struct Owner {
    BodyState3D* body = nullptr;  // the body an object belongs to (a trigger riding on it included)
    int layer = 0;
};

// A body's object answers with the layer of the body's own game object, whatever layers its parts
// are on; a collider with its own object answers with its own layer. Bullet can ask the filter
// while an object is being added, so tag and pointer have to be in place before that.
Owner OwnerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyTag) {
        auto* st = static_cast<BodyState3D*>(o->getUserPointer());
        return {st, st->rb->gameObject().layer};
    }
    auto* cs = static_cast<ColliderState3D*>(o->getUserPointer());
    return {cs->body, cs->collider->gameObject().layer};
}

// Once installed on the pair cache, this takes the place of Bullet's group and mask test. It is
// asked when the broadphase finds a pair, not again while the pair lasts, so a change of layers
// needs the objects to re-enter the world. Two kinematic bodies do pass; BeginPair sorts out their
// solid contacts later.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const World3D& world) : m_world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Owner a = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Owner b = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a.body && !b.body) return false;  // two static objects never meet
        if (a.body == b.body) return false;    // a body and the triggers riding on it
        return m_world.LayersCollide(a.layer, b.layer);
    }

private:
    const World3D& m_world;
};

// No body here ever sweeps (none has a motion threshold for continuous collision), so Bullet's
// predictive-contact pass would integrate every awake body each substep only to throw the result
// away; the hit fractions it resets stay 1 without sweeps. A body given a threshold gets the pass.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // Without sweeps, the motion Bullet predicts before the solver only ever widened the bounding
    // boxes by the coming substep's travel (the contacts are made from the poses, and a pair found a
    // substep later is still found before its narrow test). Damping is all that is left of it.
    void predictUnconstraintMotion(btScalar timeStep) override {
        // Worked out once per substep and kept, because Bullet calls createPredictiveContacts
        // later in the same substep and both passes have to agree on whether sweeps are on.
        m_sweeps = AnySweeps();
        getDispatchInfo().m_useContinuous = m_sweeps;
        if (m_sweeps) {
            btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject()) continue;
            body->applyDamping(timeStep);
        }
    }
    void createPredictiveContacts(btScalar timeStep) override {
        // Without sweeps, the predictive manifolds left from an earlier substep must still be
        // released, or the solver would go on seeing them after the last sweeping body is gone.
        if (m_sweeps)
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        else
            releasePredictiveContacts();
    }

private:
    bool AnySweeps() const {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) return true;
        return false;
    }
    bool m_sweeps = false;
};

}  // namespace

// The reference is to a single object shared by the whole process, so a change made through it
// reaches every world at its next ScanContacts.
ContactHysteresis& ContactTuning() {
    // Measured on 120 balls dropped into a box, 20 s (bench/physics_bare): Box2D reports 664 touches.
    // Bullet stepped once per 0.02 s with a plain diff of its manifolds reports about 9,000 (the pile
    // jitters and never rests); with the substeps and slop above a plain diff gives 744, and these
    // settings 658. A frozen and released pile keeps every touch (see SetKinematic).
    static ContactHysteresis tuning;
    return tuning;
}

// ---- world life ----

World3D::World3D(Runtime& runtime) : WorldCommon(runtime) {
    // The configuration is made once and outlives each Bullet world built by MakeBulletWorld. The
    // swapped flags and the filter must be ready before that call, which hands them to the
    // dispatcher and the pair cache.
    m_config = std::make_unique<btDefaultCollisionConfiguration>();
    m_boxSphere.m_swapped = true;
    m_boxesSphere.m_swapped = true;
    m_filter = std::make_unique<PairFilter>(*this);
    MakeBulletWorld();
    // Process-wide Bullet settings; every world sets the same.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gDeactivationTime = kDeactivationSeconds;
    m_runtime.AddFixedStepper(this);
}

// The old world goes first because it holds raw pointers to the solver, broadphase and dispatcher;
// the old dispatcher goes last, when its replacement is assigned. No object may still be in the
// old world, since it would keep a proxy of a destroyed broadphase. On the constructor's call the
// resets do nothing.
void World3D::MakeBulletWorld() {
    m_world.reset();
    m_solver.reset();
    m_broadphase.reset();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    // Fruits are spheres and the container's walls boxes: the direct test, not the general convex one
    // (GJK and EPA) that the default configuration picks for every convex pair but sphere–sphere.
    m_dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &m_sphereBox);
    // Bullet looks the test up by the ordered pair of shape types, so both orders are registered.
    // The swapped create function tells the algorithm that the sphere is body 1 instead of body 0.
    m_dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &m_boxSphere);
    // The container's boxes against a fruit: measured in the container's frame, without Bullet's
    // general compound pass over every child's bounding box.
    m_dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                              &m_sphereBoxes);
    m_dispatcher->registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                              &m_boxesSphere);
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<DynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                              m_config.get());
    m_world->setGravity(btVector3(0, 0, 0));  // per body: useGravity and the Runtime's setting
    m_world->setForceUpdateAllAabbs(false);   // static objects are updated when they move
    btContactSolverInfo& info = m_world->getSolverInfo();
    info.m_linearSlop = kLinearSlop;
    info.m_restitutionVelocityThreshold = kRestitutionThreshold;
    info.m_numIterations = kSolverIterations;
    // The pair cache belongs to the new broadphase, so the filter has to be installed again after
    // each rebuild; without it Bullet's own group and mask test would decide.
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_filter.get());
}

// Rebuilds the Bullet world and returns true if it holds no objects, no pair is tracked and no
// event is waiting. Otherwise nothing is touched and the result is false, because objects still
// inside depend on the present broadphase.
bool World3D::RestartIfEmpty() {
    if (m_world->getNumCollisionObjects() != 0 || !m_pairs.empty() || !m_events.empty()) return false;
    MakeBulletWorld();
    return true;
}

// Objects leave the world while its broadphase still exists, since removal frees their proxies.
// The components' back pointers are cleared so that a component outliving this world does not
// reach a destroyed state.
World3D::~World3D() {
    for (auto& cs : m_colliders) {
        if (cs->object) m_world->removeCollisionObject(cs->object.get());
        cs->collider->m_state = nullptr;
    }
    for (auto& st : m_bodies) {
        if (st->inWorld) m_world->removeRigidBody(st->body.get());
        st->rb->m_state = nullptr;
    }
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
    // The states hold Bullet objects: they go before the world parts they were made with.
    m_colliders.clear();
    m_bodies.clear();
}

// ---- membership ----

void World3D::MakeBody(BodyState3D& st) {
    // Builds the Bullet body from the component with an empty shape; its colliders arrive later
    // through Attach and RebuildShape. ApplyMass comes before the velocities because it sets the
    // linear and angular factors they are multiplied by.
    const Rigidbody& rb = *st.rb;
    st.body = std::make_unique<btRigidBody>(BodyInfo(&m_emptyShape));
    btRigidBody& b = *st.body;
    st.mass = rb.mass;
    st.kinematic = rb.isKinematic;
    st.useGravity = rb.useGravity;
    st.constraints = rb.constraints;
    b.setUserPointer(&st);
    b.setUserIndex(kBodyTag);
    // World gravity off (set per body); no gyroscopic term: it turns frozen axes.
    b.setFlags(BT_DISABLE_WORLD_GRAVITY);
    const btTransform t = ToBt(st.pose);
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    // The pose physics last agreed on with the transform. SyncBodies compares the transform with
    // it to notice a move made from outside.
    st.written = t;
    st.frozenPosition = t.getOrigin();
    ApplyMass(st);
    // A kinematic body keeps its component's velocity aside until SetKinematic releases it. Bullet
    // works out a kinematic body's own velocity from the way it is moved.
    if (st.kinematic) {
        st.savedLinear = ToBt(rb.m_velocity);
        st.savedAngular = ToBt(rb.m_angularVelocity);
    } else {
        b.setLinearVelocity(ToBt(rb.m_velocity) * b.getLinearFactor());
        b.setAngularVelocity(ToBt(rb.m_angularVelocity) * b.getAngularFactor());
    }
    AddToWorld(st);
    ApplyGravity(st);
}

// Takes the body out and finds a new home for its colliders. The riders are copied first because
// the lists are cleared, and their body pointer is nulled so that the Detach inside Attach does
// not rebuild the shape of the leaving body. It must also leave m_movers and m_forced, whose raw
// pointers the substeps follow.
void World3D::LeaveBody(BodyState3D& st) {
    if (st.inWorld) RemoveFromWorld(st);
    std::vector<ColliderState3D*> riders = st.parts;
    riders.insert(riders.end(), st.triggers.begin(), st.triggers.end());
    for (ColliderState3D* cs : riders) {
        if (cs->object) {
            m_world->removeCollisionObject(cs->object.get());
            cs->object.reset();
        }
        cs->body = nullptr;
    }
    st.parts.clear();
    st.triggers.clear();
    std::erase(m_movers, &st);
    std::erase(m_forced, &st);
    DropBody(&st);
    // Its colliders fall to the next body up, or become static.
    for (ColliderState3D* cs : riders) Attach(*cs, BodyFor(*cs->collider));
}

// The shape has to exist before Attach, which gives it to an own object or to the body's compound.
// The caller must have filled cs.pose, since both calls work from it.
void World3D::JoinCollider(ColliderState3D& cs) {
    UpdateShape(cs, cs.pose);
    Attach(cs, BodyFor(*cs.collider));
}

// The bounding box is read before Detach destroys the object. A collider that was part of a body
// needs no such wake, because Detach rebuilds that body and the rebuild activates it.
void World3D::LeaveCollider(ColliderState3D& cs) {
    btVector3 lo, hi;
    const bool wasStaticSolid = cs.object && !cs.body && !cs.trigger;
    if (wasStaticSolid) cs.object->getCollisionShape()->getAabb(cs.object->getWorldTransform(), lo, hi);
    Detach(cs);
    if (wasStaticSolid) WakeAround(lo, hi);  // whatever rested on it falls
}

// Picks one of three homes: without a body an own static object, for a trigger on a body an own
// object that follows it, and for a solid collider a place in the body's shape. Detaching first
// lets it be called from any earlier state, even for the same body. onBodyObject is set before
// LocalFor reads it.
void World3D::Attach(ColliderState3D& cs, BodyState3D* body) {
    Detach(cs);
    cs.body = body;
    cs.onBodyObject = body && &body->rb->gameObject() == &cs.collider->gameObject();
    if (!body) {
        MakeOwnObject(cs);
    } else if (cs.trigger) {
        body->triggers.push_back(&cs);
        MakeOwnObject(cs);
    } else {
        cs.local = LocalFor(cs, cs.onBodyObject ? body->pose : cs.pose);
        body->parts.push_back(&cs);
        RebuildShape(*body);
    }
}

// Membership is looked up in the body's lists, not by cs.trigger, because SyncColliders has
// already flipped that flag when it re-attaches. A collider not found among the triggers was a
// solid part, so the body's shape is rebuilt without it.
void World3D::Detach(ColliderState3D& cs) {
    if (cs.object) {
        m_world->removeCollisionObject(cs.object.get());
        cs.object.reset();
    }
    if (BodyState3D* body = cs.body) {
        cs.body = nullptr;
        if (std::erase(body->triggers, &cs) == 0) {
            std::erase(body->parts, &cs);
            RebuildShape(*body);
        }
    }
}

void World3D::MakeOwnObject(ColliderState3D& cs) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(cs.shape.get());
    o->setUserPointer(&cs);
    o->setUserIndex(kOwnTag);
    // Triggers are static objects here even when they ride on a body: they are placed by
    // SyncColliders and not by the solver. The no-response flag lets Bullet make contact points
    // for them without pushing anything.
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (cs.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->setFriction(cs.friction);
    o->setRestitution(cs.bounciness);
    cs.local = LocalFor(cs, cs.pose);
    o->setWorldTransform(ToBt(cs.pose) * cs.local);
    m_world->addCollisionObject(o.get());
    // Bullet skips a pair when neither side is active. A static object is therefore left asleep,
    // so that resting bodies on it cost nothing, and a riding trigger starts in its body's state.
    const bool awake = cs.body && cs.body->body->isActive();
    o->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
    cs.object = std::move(o);
    if (!cs.body && !cs.trigger) {
        btVector3 lo, hi;
        cs.object->getCollisionShape()->getAabb(cs.object->getWorldTransform(), lo, hi);
        WakeAround(lo, hi);  // a floor appearing under sleeping bodies must hold them
    }
}

void World3D::ReattachBelow(GameObject& root) {
    ForMovedBelow(root, [this](ColliderState3D& cs, BodyState3D* want) { Attach(cs, want); });
}

// Gives the collider's transform relative to what carries it. For an own object or a collider on
// the body's game object that is just the scaled centre. For a solid part on a child it is inverse
// body pose times child pose times centre: body at x = 1, child at x = 3 with scale 2 and centre
// 0.5, none turned, gives x = -1 + 3 + 1 = 3.
btTransform World3D::LocalFor(const ColliderState3D& cs, const WorldPose& pose) const {
    const Collider& c = *cs.collider;
    Vector3 center{};
    if (c.m_kind == Collider::ShapeKind::Sphere)
        center = static_cast<const SphereCollider&>(c).center;
    else
        center = static_cast<const BoxCollider&>(c).center;
    const btTransform offset(btQuaternion::getIdentity(), ToBt(Vector3::Scale(center, pose.scale)));
    if (!cs.body || cs.trigger || cs.onBodyObject) return offset;
    // A collider on a child: its pose in the body's frame.
    return ToBt(cs.body->pose).inverse() * ToBt(pose) * offset;
}

// Brings cs.shape up to date with the component and the pose's scale, and returns flags for what
// changed. Resized means the same shape object has new dimensions, replaced means a new object
// that its holder must be given, and moved means a new centre or scale. Building the first shape
// sets neither resized nor replaced.
uint8_t World3D::UpdateShape(ColliderState3D& cs, const WorldPose& pose) {
    const Collider& c = *cs.collider;
    uint8_t change = kShapeSame;
    if (c.m_kind == Collider::ShapeKind::Sphere) {
        const auto& sphere = static_cast<const SphereCollider&>(c);
        // A sphere cannot be stretched, so the largest scale axis decides: radius 0.5 at scale (1,
        // -3, 2) gives 1.5.
        const float scale =
            std::max({std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)});
        const btScalar r = std::max(kMinSize, std::fabs(sphere.radius) * scale);
        if (!cs.shape) {
            cs.shape = std::make_unique<btSphereShape>(r);
        } else if (r != cs.radius) {
            // The radius is changed in place, so the pointers held by a body, a compound or an own
            // object stay valid and the sphere's contacts need not be dropped.
            static_cast<btSphereShape*>(cs.shape.get())->setUnscaledRadius(r);
            change |= kShapeResized;
        }
        cs.radius = r;
        if (!(sphere.center == cs.center) || !(pose.scale == cs.builtScale)) change |= kShapeMoved;
        cs.center = sphere.center;
    } else {
        const auto& box = static_cast<const BoxCollider&>(c);
        const Vector3 s = Vector3::Scale(box.size, pose.scale);
        // Signs are dropped and thin sides raised to kMinSize: size 3 at scale -2 gives a half
        // extent of 3, and size 0 gives kMinSize.
        const btVector3 half(std::max(kMinSize, std::fabs(s.x) * 0.5f),
                             std::max(kMinSize, std::fabs(s.y) * 0.5f),
                             std::max(kMinSize, std::fabs(s.z) * 0.5f));
        if (!cs.shape || half != cs.halfExtents) {
            // The assignment below destroys the shape that a Bullet object or compound still
            // points to. The caller must act on this flag and hand over the new shape before the
            // world steps again.
            if (cs.shape) change |= kShapeReplaced;
            cs.shape = std::make_unique<btBoxShape>(half);  // keeps a safe margin for thin boxes
        }
        cs.halfExtents = half;
        if (!(box.center == cs.center) || !(pose.scale == cs.builtScale)) change |= kShapeMoved;
        cs.center = box.center;
    }
    cs.builtScale = pose.scale;
    return change;
}

// ---- bodies ----

void World3D::AddToWorld(BodyState3D& st) {
    if (st.inWorld) return;
    m_world->addRigidBody(st.body.get());
    st.inWorld = true;
}

void World3D::RemoveFromWorld(BodyState3D& st) {
    if (!st.inWorld) return;
    m_world->removeRigidBody(st.body.get());
    st.inWorld = false;
}

// Gives the body one shape made from its parts. It leaves the world first because Bullet's cached
// contacts and algorithms belong to the old shape and its child numbering; re-entry starts them
// afresh, at the price of the touches it had. The first part's friction and bounciness stand for
// the whole body.
void World3D::RebuildShape(BodyState3D& st) {
    btRigidBody& b = *st.body;
    RemoveFromWorld(st);
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = &m_emptyShape;
    // A lone part with no offset and no turn can be the body's shape directly, which spares the
    // compound. SyncColliders tests the same condition to see when the body must change from one
    // form to the other, so the two have to stay alike.
    if (st.parts.size() == 1 && st.parts[0]->local.getOrigin().fuzzyZero() &&
        st.parts[0]->local.getRotation() == btQuaternion::getIdentity()) {
        shape = st.parts[0]->shape.get();
    } else if (!st.parts.empty()) {
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(st.parts.size()));
        // Children are added in the order of st.parts, so child i is parts[i]. ColliderOf turns a
        // contact's child index back into a collider by that order.
        for (ColliderState3D* p : st.parts) compound->addChildShape(p->local, p->shape.get());
        shape = compound.get();
    }
    b.setCollisionShape(shape);
    st.compound = std::move(compound);  // the old compound is no longer referenced
    const float friction = st.parts.empty() ? 0.4f : st.parts[0]->friction;
    const float bounce = st.parts.empty() ? 0.1f : st.parts[0]->bounciness;
    b.setFriction(friction);
    b.setRestitution(bounce);
    ApplyMass(st);
    AddToWorld(st);
    b.activate(true);
}

// The flags are read before setMassProps and written after it: Bullet marks a body of zero mass
// static, and the later write clears that mark, leaving it kinematic. Called again when mass,
// gravity use, shape or kinematic state changes, since inertia depends on the shape and gravity is
// held as a force that depends on the mass.
void World3D::ApplyMass(BodyState3D& st) {
    btRigidBody& b = *st.body;
    int flags = b.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (st.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        const btScalar m = std::max(1e-4f, st.mass);
        // A solid ball has 2/5 * m * r * r, which for r = 0.5 is 0.1 * m.
        btVector3 inertia(0.1f * m, 0.1f * m, 0.1f * m);  // no shape yet: a half-unit ball's
        if (b.getCollisionShape() != &m_emptyShape) b.getCollisionShape()->calculateLocalInertia(m, inertia);
        b.setMassProps(m, inertia);
    }
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    ApplyFactors(st);
    ApplyGravity(st);
}

void World3D::ApplyFactors(BodyState3D& st) {
    st.body->setLinearFactor(LinearFactor(st.constraints));
    st.body->setAngularFactor(AngularFactor(st.constraints));
}

void World3D::ApplyGravity(BodyState3D& st) {
    const btVector3 g = st.useGravity && !st.kinematic ? ToBt(m_gravity) : btVector3(0, 0, 0);
    st.body->setGravity(g);
}

void World3D::SetKinematic(BodyState3D& st, bool kinematic) {
    if (st.kinematic == kinematic) return;
    // Switched in place: re-entering the world would drop the manifolds, and with them the solver's
    // warm start and every touch the body has (a frozen pile would jolt and re-report on release).
    btRigidBody& b = *st.body;
    // Saved before ApplyMass and the zeroing below, so that a released body goes on with the
    // velocity it had when it was frozen.
    if (kinematic) {
        st.savedLinear = b.getLinearVelocity();
        st.savedAngular = b.getAngularVelocity();
    }
    st.kinematic = kinematic;
    ApplyMass(st);
    if (kinematic) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet derives a kinematic body's velocity from the step between its interpolation
        // transform and its world transform. Making them equal means the first kinematic step
        // starts without a false velocity.
        b.setInterpolationWorldTransform(b.getWorldTransform());
    } else {
        // The factors are those of the present constraints, so an axis frozen while the body was
        // kinematic gets no velocity back.
        b.setLinearVelocity(st.savedLinear * b.getLinearFactor());
        b.setAngularVelocity(st.savedAngular * b.getAngularFactor());
        // The body may have been carried far while kinematic. Without this, SyncBodies would
        // compare the transform with the pose from before and take the difference for a move from
        // outside, and FinishStep would pull frozen axes back to the old place.
        st.written = b.getWorldTransform();
        st.frozenPosition = b.getWorldTransform().getOrigin();
    }
    b.activate(true);
}

// For a kinematic body this is the velocity kept for its release, not the speed at which it is
// being moved.
Vector3 World3D::Velocity(const BodyState3D& st) const {
    return FromBt(st.kinematic ? st.savedLinear : st.body->getLinearVelocity());
}

// A velocity that is not finite is ignored. Components along frozen axes are dropped: (1, 2, 3)
// with Y frozen becomes (1, 0, 3). On a kinematic body the value waits for the release and nothing
// wakes. SetAngularVelocity follows the same rules.
void World3D::SetVelocity(BodyState3D& st, Vector3 v) {
    if (!Finite(v)) return;
    const btVector3 value = ToBt(v) * LinearFactor(st.constraints);
    if (st.kinematic) {
        st.savedLinear = value;
        return;
    }
    st.body->setLinearVelocity(value);
    st.body->activate(true);
}

Vector3 World3D::AngularVelocity(const BodyState3D& st) const {
    return FromBt(st.kinematic ? st.savedAngular : st.body->getAngularVelocity());
}

void World3D::SetAngularVelocity(BodyState3D& st, Vector3 w) {
    if (!Finite(w)) return;
    const btVector3 value = ToBt(w) * AngularFactor(st.constraints);
    if (st.kinematic) {
        st.savedAngular = value;
        return;
    }
    st.body->setAngularVelocity(value);
    st.body->activate(true);
}

// Force and Acceleration add up in st.force, which the next fixed step applies in each substep and
// then clears; Impulse and VelocityChange alter the velocity at once. With mass 2 and a value of
// 10, Force accelerates by 5, Acceleration by 10, Impulse adds a velocity of 5 and VelocityChange
// one of 10. The mass has the same lower bound as in ApplyMass.
void World3D::AddForce(BodyState3D& st, Vector3 force, ForceMode mode) {
    if (st.kinematic || !Finite(force)) return;
    btRigidBody& b = *st.body;
    const btScalar m = std::max(1e-4f, st.mass);
    switch (mode) {
        case ForceMode::Force:
            st.force += ToBt(force);
            break;
        case ForceMode::Acceleration:
            st.force += ToBt(force) * m;
            break;
        case ForceMode::Impulse:
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) / m * b.getLinearFactor());
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) * b.getLinearFactor());
            break;
    }
    b.activate(true);
}

// The velocities are cleared as well, so a later wake starts from rest. A kinematic body is left
// as it is.
void World3D::Sleep(BodyState3D& st) {
    btRigidBody& b = *st.body;
    if (st.kinematic) return;
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(ISLAND_SLEEPING);
}

void World3D::WakeUp(BodyState3D& st) {
    st.body->activate(true);
}

bool World3D::IsSleeping(const BodyState3D& st) const {
    return !st.body->isActive();
}

// Activates the dynamic bodies whose broadphase boxes meet the given box. The pad of 0.05 catches
// bodies that rest with a small gap: around a floor with its top at y = 0, a ball whose box begins
// at 0.04 still wakes. Boxes are compared, not shapes, so near neighbours may wake too.
void World3D::WakeAround(const btVector3& lo, const btVector3& hi) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kBodyTag)
                if (btRigidBody* rb = btRigidBody::upcast(o))
                    if (!rb->isStaticOrKinematicObject()) rb->activate(true);
            return true;
        }
    } waker;
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    m_broadphase->aabbTest(lo - pad, hi + pad, waker);
}

// ---- layers ----

void World3D::RefilterAll() {
    // Pairs are filtered when the broadphase finds them: re-enter every object to be asked again.
    for (auto& st : m_bodies) {
        if (!st->inWorld) continue;
        RemoveFromWorld(*st);
        AddToWorld(*st);
    }
    for (auto& cs : m_colliders) {
        if (!cs->object) continue;
        // The activation state is put back after the re-entry, so that static objects stay asleep
        // and riding triggers keep the state of their body.
        const int state = cs->object->getActivationState();
        m_world->removeCollisionObject(cs->object.get());
        m_world->addCollisionObject(cs->object.get());
        cs->object->forceActivationState(state);
    }
}

// ---- the step ----

void World3D::FixedStep(float dt) {
    // Written this way round, the test turns away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    const Vector3 g = m_runtime.physics().gravity3D;
    // m_gravityKnown makes the first step hand gravity to the bodies even if the setting equals
    // the value m_gravity started with.
    const bool gravityChanged = !m_gravityKnown || !(g == m_gravity);
    m_gravity = g;
    m_gravityKnown = true;
    if (gravityChanged)
        for (auto& st : m_bodies) ApplyGravity(*st);

    // Bodies go first: the collider pass uses their fresh poses to place parts in the body's
    // frame, and their activation to decide whether riding triggers sleep.
    SyncBodies();
    SyncColliders();

    // A world at rest costs nothing: Bullet would still walk the islands a kinematic body keeps open
    // (the container's pivot never sleeps), four times a step, to move nothing.
    bool anyAwake = !m_movers.empty() || !m_forced.empty();
    for (size_t i = 0; i < m_bodies.size() && !anyAwake; ++i)
        anyAwake = !m_bodies[i]->kinematic && m_bodies[i]->body->isActive();
    if (!anyAwake) {
        // Exits recorded during the sync still have to go out, so Deliver runs on this path too.
        // The contacts are not scanned, which leaves the tracked pairs as they were.
        ++m_counts.steps;
        Deliver();
        return;
    }

    const int n = Physics::kSubsteps;
    const btScalar h = dt / static_cast<btScalar>(n);
    for (int i = 1; i <= n; ++i) {
        // The fraction ends at exactly 1, so the last substep puts the body on its target. Bullet
        // takes the kinematic velocity from these small moves: 0.04 in a step of 0.02 s over four
        // substeps is 0.01 per 0.005 s, a speed of 2, which is what contacts then feel.
        const btScalar f = static_cast<btScalar>(i) / static_cast<btScalar>(n);
        for (BodyState3D* st : m_movers) {
            st->body->activate(true);  // a slow sweep must not doze off halfway
            btTransform t;
            t.setOrigin(st->moveFrom.getOrigin().lerp(st->moveTo.getOrigin(), f));
            t.setRotation(st->moveFrom.getRotation().slerp(st->moveTo.getRotation(), f));
            st->body->setWorldTransform(t);
        }
        // Bullet clears forces after each of its steps: a continuous force goes in every substep.
        for (BodyState3D* st : m_forced) st->body->applyCentralForce(st->force);
        // With a maximum of 0 substeps Bullet advances by exactly h in one go, without its own
        // time accumulator; the loop here does the dividing.
        m_world->stepSimulation(h, 0, h);
    }
    for (BodyState3D* st : m_forced) st->force.setZero();
    m_forced.clear();
    m_movers.clear();

    // Poses reach the transforms before Deliver runs, so whatever it calls finds the positions
    // after the step.
    FinishStep(dt);
    ScanContacts();
    ++m_counts.steps;
    Deliver();
}

// Copies component changes into the Bullet bodies and notes what the step needs. Settings come
// first, with the kinematic switch ahead of the rest, because the code below branches on it. A
// kinematic body then gets a path to its transform's pose; a dynamic one is placed there only when
// the transform has left the pose physics last wrote.
void World3D::SyncBodies() {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        BodyState3D& st = *m_bodies[i];
        Rigidbody& rb = *st.rb;
        btRigidBody& b = *st.body;
        st.pose = WorldPose::Of(rb.transform());
        if (rb.isKinematic != st.kinematic) SetKinematic(st, rb.isKinematic);
        if (rb.mass != st.mass || rb.useGravity != st.useGravity) {
            st.mass = rb.mass;
            st.useGravity = rb.useGravity;
            ApplyMass(st);
            b.activate(true);
        }
        if (rb.constraints != st.constraints) {
            st.constraints = rb.constraints;
            ApplyFactors(st);
            // A newly frozen axis loses its velocity at once, and the body's present position
            // becomes the one FinishStep holds that axis to.
            b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
            b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
            st.frozenPosition = b.getWorldTransform().getOrigin();
        }
        const btTransform target = ToBt(st.pose);
        if (st.kinematic) {
            const btTransform& current = b.getWorldTransform();
            if (PoseDifference(current, target) > kPoseEpsilon) {
                // A move longer than kKinematicJump is a teleport: setting both transforms leaves
                // Bullet no travel to turn into velocity, so nothing is struck on the way. Shorter
                // moves are swept over the substeps. The distance alone decides, so a turn on the
                // spot is swept however large it is.
                if ((target.getOrigin() - current.getOrigin()).length() > kKinematicJump) {
                    b.setWorldTransform(target);
                    b.setInterpolationWorldTransform(target);
                } else {
                    st.moveFrom = current;
                    st.moveTo = target;
                    m_movers.push_back(&st);
                }
                b.activate(true);
            }
            st.awakeAtStart = b.isActive();
            continue;
        }
        // The comparison is with the written pose and not with Bullet's. The epsilon absorbs the
        // rounding of a pose that went through the transform and back. A change between
        // kPoseEpsilon and kWakeDistance moves the body without activating it.
        const float moved = PoseDifference(st.written, target);
        if (moved > kPoseEpsilon) {
            b.setWorldTransform(target);
            b.setInterpolationWorldTransform(target);
            if (moved > kWakeDistance) b.activate(true);
            // Bullet refreshes the boxes of active objects by itself, since forced updates are
            // off. A body that was moved and left asleep needs this call, or the broadphase would
            // look for it in its old place.
            if (st.inWorld) m_world->updateSingleAabb(&b);
            st.written = target;
            st.frozenPosition = target.getOrigin();
        }
        // Taken before the solver changes them. PointVelocity reports impact speeds from these,
        // since after the step the contact has already used up the approach.
        st.preLinear = b.getLinearVelocity();
        st.preAngular = b.getAngularVelocity();
        st.awakeAtStart = b.isActive();
        if (!st.force.fuzzyZero()) m_forced.push_back(&st);
    }
}

// Packs either kind of shape into two vectors, with a sphere's radius in x, so that one comparison
// in ColliderQuiet covers both.
void World3D::ShapeFields(const Collider& c, Vector3& center, Vector3& size) {
    if (c.m_kind == Collider::ShapeKind::Sphere) {
        const auto& sphere = static_cast<const SphereCollider&>(c);
        center = sphere.center;
        size = {sphere.radius, 0, 0};
    } else {
        const auto& box = static_cast<const BoxCollider&>(c);
        center = box.center;
        size = box.size;
    }
}

// Tells whether a static collider can be skipped because nothing it was last read with has
// changed. A change of m_bodyEpoch forces a fresh look, as the search for its body might now end
// differently. A new collider field that affects physics has to be compared here too, or resting
// colliders would not notice it.
bool World3D::ColliderQuiet(const ColliderState3D& cs) const {
    // Colliders riding on a body follow it every step; only static ones rest here.
    if (cs.body || cs.readEpoch != m_bodyEpoch) return false;
    const Collider& c = *cs.collider;
    Vector3 center, size;
    ShapeFields(c, center, size);
    return c.isTrigger == cs.trigger && c.friction == cs.friction && c.bounciness == cs.bounciness &&
           c.gameObject().layer == cs.layer && center == cs.readCenter && size == cs.readSize &&
           cs.watch.Unchanged(c.transform());
}

void World3D::SyncColliders() {
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        ColliderState3D& cs = *m_colliders[i];
        Collider& c = *cs.collider;
        if (ColliderQuiet(cs)) continue;
        cs.watch.Remember(c.transform());
        ShapeFields(c, cs.readCenter, cs.readSize);
        cs.readEpoch = m_bodyEpoch;
        if (!cs.onBodyObject) {
            BodyState3D* want = BodyFor(c);
            if (want != cs.body) {
                // Attach places the collider by cs.pose, so the pose must be read before it moves
                // to another body.
                cs.pose = WorldPose::Of(c.transform());
                Attach(cs, want);
            }
        }
        if (c.isTrigger != cs.trigger) {
            // Its overlaps or contacts were of the other kind: close announced ones after the step.
            EndPairsOf(cs, [&](PairState3D&, ColliderState3D& other) { PushExit(cs, other); });
            // The flag changes before Attach, which chooses the collider's new home by it. The
            // pairs are ended before that, while the collider still counts as its old kind.
            cs.trigger = c.isTrigger;
            Attach(cs, cs.body);
        }
        const WorldPose& pose = ReadPose(cs);
        const uint8_t change = UpdateShape(cs, pose);
        const bool materialChanged = c.friction != cs.friction || c.bounciness != cs.bounciness;
        cs.friction = c.friction;
        cs.bounciness = c.bounciness;
        const int layer = c.gameObject().layer;
        const bool layerChanged = layer != cs.layer;
        cs.layer = layer;

        if (cs.body && !cs.trigger) {
            BodyState3D& body = *cs.body;
            btRigidBody& b = *body.body;
            const btTransform local = LocalFor(cs, pose);
            const bool moved = PoseDifference(local, cs.local) > kPoseEpsilon;
            cs.local = local;
            const bool direct = !body.compound;
            const bool wantsDirect =
                body.parts.size() == 1 && local.getOrigin().fuzzyZero() && Unturned(local);
            // A rebuild drops the body's contacts, so it is kept for changes that cannot be made
            // in place: a new shape object, a switch between direct shape and compound, or a layer
            // change that the pair filter must be asked about.
            if ((change & kShapeReplaced) || direct != wantsDirect || (layerChanged && AnyLayerIgnored())) {
                RebuildShape(body);
            } else if ((change & kShapeResized) || moved) {
                // The collider's place in body.parts is its child index in the compound. The
                // child's update skips the bounds and the next call works them out. ApplyMass
                // follows because a changed size or offset alters the inertia.
                if (body.compound) {
                    const auto index =
                        std::find(body.parts.begin(), body.parts.end(), &cs) - body.parts.begin();
                    body.compound->updateChildTransform(static_cast<int>(index), local, false);
                    body.compound->recalculateLocalAabb();
                }
                ApplyMass(body);
                if (body.inWorld) m_world->updateSingleAabb(&b);
                b.activate(true);
            }
            // The first part speaks for the body's material, as in RebuildShape, so changes on the
            // other parts are stored without reaching Bullet.
            if (materialChanged && !body.parts.empty() && body.parts[0] == &cs) {
                b.setFriction(cs.friction);
                b.setRestitution(cs.bounciness);
            }
            continue;
        }

        btCollisionObject& o = *cs.object;
        if (change & kShapeReplaced) {
            // Bullet's cached pairs were made for the old shape, so the object leaves and
            // re-enters to have them made anew, with its activation state carried across.
            const int state = o.getActivationState();
            m_world->removeCollisionObject(&o);
            o.setCollisionShape(cs.shape.get());
            m_world->addCollisionObject(&o);
            o.forceActivationState(state);
        }
        // The filter is asked when a pair is found, so existing pairs would outlive the layer
        // change without this re-entry. If no layer is ignored, the re-entry and its loss of
        // contacts are avoided.
        if (layerChanged && AnyLayerIgnored()) {
            const int state = o.getActivationState();
            m_world->removeCollisionObject(&o);
            m_world->addCollisionObject(&o);
            o.forceActivationState(state);
        }
        if (materialChanged) {
            o.setFriction(cs.friction);
            o.setRestitution(cs.bounciness);
        }
        cs.local = LocalFor(cs, pose);
        const btTransform t = ToBt(pose) * cs.local;
        if (change != kShapeSame || PoseDifference(t, o.getWorldTransform()) > kPoseEpsilon) {
            // The old and new boxes are joined before waking. A floor that slides from under a
            // sleeping pile must wake the pile it left as well as whatever it now reaches.
            btVector3 lo0, hi0, lo1, hi1;
            o.getCollisionShape()->getAabb(o.getWorldTransform(), lo0, hi0);
            o.setWorldTransform(t);
            m_world->updateSingleAabb(&o);
            if (!cs.body && !cs.trigger) {
                o.getCollisionShape()->getAabb(t, lo1, hi1);
                lo0.setMin(lo1);
                hi0.setMax(hi1);
                WakeAround(lo0, hi0);
            }
        }
        if (cs.body) {
            // A trigger riding on a body sleeps with it, so that a resting body costs nothing.
            const bool awake = cs.body->body->isActive();
            if (awake != o.isActive()) o.forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
        }
    }
}

// Writes the results of the substeps back to the transforms of dynamic bodies; kinematic ones
// already follow their transforms.
void World3D::FinishStep(float dt) {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        BodyState3D& st = *m_bodies[i];
        if (st.kinematic) continue;
        btRigidBody& b = *st.body;
        const bool active = b.isActive();
        // A body asleep both before and after the step has not moved. One that fell asleep during
        // it still needs its last pose written, which is why awakeAtStart counts.
        if (!active && !st.awakeAtStart) continue;
        Rigidbody& rb = *st.rb;
        btTransform t = b.getWorldTransform();
        // One bad body would spread its values to whatever it touches. It goes back to the last
        // pose agreed with its transform, so the transform needs no write. The squared speed also
        // catches a velocity that is finite but overflows when squared.
        if (!std::isfinite(t.getOrigin().x()) || !std::isfinite(t.getOrigin().y()) ||
            !std::isfinite(t.getOrigin().z()) || !std::isfinite(b.getLinearVelocity().length2())) {
            spdlog::error("Rigidbody on '{}' left the simulation (not a number); put back at rest",
                          rb.name());
            b.setWorldTransform(st.written);
            b.setInterpolationWorldTransform(st.written);
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        // The drag factor shrinks a velocity but cannot reverse it: at dt 0.02, drag 1 gives about
        // 0.98 and drag 100 gives 1/3. Negative drag counts as 0.
        if (active) {
            // Drag as the engine means it: v *= 1 / (1 + drag * dt), once per fixed step.
            b.setLinearVelocity(b.getLinearVelocity() * (1.0f / (1.0f + std::max(0.0f, rb.drag) * dt)));
            b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor() *
                                 (1.0f / (1.0f + std::max(0.0f, rb.angularDrag) * dt)));
        }
        // Frozen axes stay exactly where they were, whatever rounding the solver did.
        const btVector3 lf = b.getLinearFactor();
        btVector3 origin = t.getOrigin();
        for (int axis = 0; axis < 3; ++axis)
            if (lf[axis] == 0) origin[axis] = st.frozenPosition[axis];
        if (origin != t.getOrigin()) {
            t.setOrigin(origin);
            b.setWorldTransform(t);
            b.setInterpolationWorldTransform(t);
        }
        SetWorldPose(rb.transform(), FromBt(t.getOrigin()), FromBt(t.getRotation()));
        // Remembering the pose just written keeps the next SyncBodies from taking it for a move
        // made from outside.
        st.written = t;
    }
}

// Works in two passes. The first goes through Bullet's contact points and stamps the pair of
// colliders behind each with the current step; the second walks the tracked pairs and begins,
// keeps or ends them by those stamps. Since m_step grows on each scan, old stamps expire without
// being reset.
void World3D::ScanContacts() {
    ++m_step;
    const ContactHysteresis& tuning = ContactTuning();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderState3D* c0 = ColliderOf(o0, pt.m_index0);
            ColliderState3D* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->trigger || c1->trigger;
            const btScalar distance = pt.getDistance();
            if (trigger && distance > 0) continue;  // a trigger counts overlap only
            // With anyPointKeeps set, a solid point farther off than touchDistance still marks its
            // pair as seen. It can keep a begun pair alive but cannot begin one, which takes a
            // point within touchDistance.
            if (!trigger && !tuning.anyPointKeeps && distance > tuning.touchDistance) continue;
            auto [it, fresh] = m_pairs.try_emplace(PairKey(c0->id, c1->id));
            PairState3D& p = it->second;
            if (fresh) {
                // Side a is the collider with the lower id whichever way round Bullet reports the
                // two: with ids 7 and 3, a is the one with id 3.
                const bool zeroFirst = c0->id < c1->id;
                p.a = zeroFirst ? c0 : c1;
                p.b = zeroFirst ? c1 : c0;
                p.trigger = trigger;
            }
            p.seenStep = m_step;
            // The first touching point of the step supplies position and normal, and touchStep
            // keeps later points from overwriting them. The position lies midway between the two
            // surfaces, and the normal is flipped where needed so that it points from b towards a.
            if (distance <= tuning.touchDistance && p.touchStep != m_step) {
                p.touchStep = m_step;
                p.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
                // Bullet's normal points from body 1 towards body 0.
                p.normalOnB = p.a == c0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            }
        }
    }
    int touching = 0;
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        PairState3D& p = it->second;
        if (p.seenStep == m_step) {
            p.missing = 0;
            if (!p.active && p.touchStep == m_step) BeginPair(p);
            if (p.active) ++touching;
            ++it;
            continue;
        }
        // Never begun and no longer seen: the pair is forgotten without an event.
        if (!p.active) {
            it = m_pairs.erase(it);
            continue;
        }
        // Resting pairs are not stepped at all: their manifolds keep what they had.
        if (tuning.restingKeeps && !SideAwake(*p.a) && !SideAwake(*p.b)) {
            ++touching;
            ++it;
            continue;
        }
        // An end needs several unseen steps in a row, as being seen sets missing back to 0. With
        // endSteps 3, the first two misses keep the pair and the third ends it; with 1, as for
        // triggers, the first miss ends it.
        if (++p.missing < (p.trigger ? kTriggerEndSteps : tuning.endSteps)) {
            ++touching;
            ++it;
            continue;
        }
        // Only an announced trigger pair gets an exit here; solid pairs end without a record.
        if (p.trigger && p.announced) RecordExit(p);
        it = m_pairs.erase(it);
    }
    m_counts.touchingPairs = touching;
}

// Starts a pair that touched in this step. A solid pair without a dynamic side returns before
// becoming active, so it is tried again on later scans that find it touching, and begins if one of
// its bodies has turned dynamic by then.
void World3D::BeginPair(PairState3D& p) {
    const bool dynamicA = p.a->body && !p.a->body->kinematic;
    const bool dynamicB = p.b->body && !p.b->body->kinematic;
    if (!p.trigger && !dynamicA && !dynamicB) return;  // kinematic and static things only overlap
    p.active = true;
    if (p.trigger)
        RecordEnter(*p.a, *p.b);
    else
        RecordBegin(*p.a, *p.b, FromBt(p.point), FromBt(p.normalOnB), PointVelocity(*p.a, p.point),
                    PointVelocity(*p.b, p.point));
}

// A static collider counts as asleep, so its pair with a body rests as soon as that body sleeps.
bool World3D::SideAwake(const ColliderState3D& cs) const {
    if (!cs.body) return false;
    return cs.body->body->isActive();
}

// Velocity of the collider's body at a world point. For a dynamic body it is the velocity before
// the step plus spin cross offset: 2 rad/s about z at an offset of (0.5, 0, 0) adds (0, 1, 0). A
// kinematic body gives its linear velocity alone, a static collider zero.
Vector3 World3D::PointVelocity(const ColliderState3D& cs, const btVector3& point) const {
    if (!cs.body) return {};
    const BodyState3D& st = *cs.body;
    if (st.kinematic) return FromBt(st.body->getLinearVelocity());
    const btVector3 r = point - st.body->getWorldTransform().getOrigin();
    return FromBt(st.preLinear + st.preAngular.cross(r));
}

// Turns a Bullet object and child index into the engine's collider. An own object is its collider
// whatever the index; a body without a compound, or an index outside the parts, falls back to the
// first part. The result is null for an untagged object or a body without parts.
ColliderState3D* World3D::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == kOwnTag) return static_cast<ColliderState3D*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyTag) return nullptr;
    const auto* st = static_cast<const BodyState3D*>(object->getUserPointer());
    if (st->parts.empty()) return nullptr;
    if (st->compound && childIndex >= 0 && static_cast<size_t>(childIndex) < st->parts.size())
        return st->parts[static_cast<size_t>(childIndex)];
    return st->parts[0];
}

// ---- queries ----

bool World3D::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit) {
    // The direction may have any finite length above zero and is normalized here. The reach is
    // capped at 1e6, so an infinite maxDistance still gives Bullet a finite end point. Bad input
    // returns false and leaves hit untouched.
    const float length = direction.Length();
    if (!(length > 0) || !(maxDistance > 0) || !Finite(origin) || !std::isfinite(length)) return false;
    const Vector3 unit = direction / length;
    const float reach = std::min(maxDistance, 1e6f);
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * reach);

    struct Nearest : btCollisionWorld::RayResultCallback {
        const World3D* world;
        int mask;
        bool triggers;
        ColliderState3D* found = nullptr;
        btVector3 normal{0, 0, 0};
        // Lets each candidate through Bullet's group test, because layers and triggers are judged
        // in addSingleResult, where the exact collider is known.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound, Bullet passes the child's index in m_triangleIndex; a plain shape
            // brings no local info, and -1 makes ColliderOf take the first part.
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState3D* cs = world->ColliderOf(r.m_collisionObject, child);
            // Returning the unchanged fraction leaves the ray at its present length, so a collider
            // that is masked out, or a trigger not asked for, does not hide what lies behind it.
            if (!cs || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            if (!LayerMask::Contains(mask, cs->collider->gameObject().layer)) return m_closestHitFraction;
            if (cs->trigger && !triggers) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            found = cs;
            normal = normalInWorldSpace
                         ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb;
    cb.world = this;
    cb.mask = layerMask;
    cb.triggers = queriesHitTriggers;
    m_world->rayTest(from, to, cb);
    if (!cb.found) return false;
    // The hit fraction runs from 0 to 1 along the capped ray: 0.25 with a reach of 8 is a distance
    // of 2.
    const float distance = static_cast<float>(cb.m_closestHitFraction) * reach;
    hit.collider = cb.found->ref;
    hit.rigidbody = cb.found->body ? cb.found->body->ref : Ref<Rigidbody>();
    hit.transform = Ref<Transform>(&cb.found->collider->transform());
    hit.point = origin + unit * distance;
    hit.normal = FromBt(cb.normal.fuzzyZero() ? btVector3(0, 0, 0) : cb.normal.normalized());
    hit.distance = distance;
    return true;
}

// Steps and touching pairs come from the running counts, the rest is counted at the call.
// Kinematic bodies are left out of awakeBodies, as they are when FixedStep decides whether the
// world is at rest.
PhysicsStats World3D::Stats() const {
    PhysicsStats s = m_counts;
    s.bodies = static_cast<int>(m_bodies.size());
    s.colliders = static_cast<int>(m_colliders.size());
    s.awakeBodies = 0;
    for (const auto& st : m_bodies)
        if (!st->kinematic && st->body->isActive()) ++s.awakeBodies;
    return s;
}

}  // namespace engine::detail
