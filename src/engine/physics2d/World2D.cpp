/*
 * Runs the Box2D world behind the 2D components and keeps it in line with Transforms and component
 * fields. FixedStep drives it: SyncBodies and then SyncColliders carry changes into Box2D, the
 * world steps, FinishStep writes dynamic poses back to the Transforms, and Deliver comes last. The
 * state structs remember what was last read or written, so resting objects are skipped and a
 * Transform moved from outside can be told from one written here. Contact callbacks act only while
 * m_inStep is set, so code that destroys fixtures outside the step must first end their trigger
 * pairs through EndTriggersOf.
 */
#include "engine/physics2d/World2D.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kPi = 3.14159265358979323846f;
// Box2D clamps a step's motion to kKinematicJump units and a quarter turn: a kinematic target
// beyond that jumps.
constexpr float kKinematicTurn = 0.5f * kPi;

// Brings an angle into -pi to pi, so a difference of angles becomes the shorter turn: from 3.1 to
// -3.1 is -6.2, which wraps to about 0.08.
float WrapAngle(float a) {
    a = std::remainder(a, 2.0f * kPi);
    return a;
}

b2BodyType ToB2(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

b2Vec2 Rotate(float angle, b2Vec2 v) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

bool Differs(b2Vec2 a, b2Vec2 b, float eps) {
    return std::fabs(a.x - b.x) > eps || std::fabs(a.y - b.y) > eps;
}

// Compares components, not rotations: q and -q turn alike yet count as different. SyncBodies
// therefore checks the wrapped angle as well before it moves a body.
bool Differs(Quaternion a, Quaternion b, float eps) {
    return std::fabs(a.x - b.x) > eps || std::fabs(a.y - b.y) > eps || std::fabs(a.z - b.z) > eps ||
           std::fabs(a.w - b.w) > eps;
}

// The rotation about z of a Box2D rotation, from its cosine and sine (half-angle formulas: no sin/cos).
Quaternion RotationOf(const b2Rot& q) {
    // A quarter turn has c = 0 and s = 1, giving w = z = 0.707. The max guards the root against c
    // slipping just below -1 by rounding. Near a half turn w approaches 0 and would spoil the
    // division, so z is then set to 1 or -1 directly.
    const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + q.c)));
    if (w > 1e-3f) return {0, 0, q.s / (2.0f * w), w};
    return {0, 0, q.s >= 0 ? 1.0f : -1.0f, 0};
}

}  // namespace

// ---- world life ----

World2D::World2D(Runtime& runtime) : WorldCommon(runtime) {
    const Vector2 g = runtime.physics().gravity2D;
    m_world = std::make_unique<b2World>(b2Vec2(g.x, g.y));
    m_world->SetContactListener(this);
    m_world->SetContactFilter(this);
    m_runtime.AddFixedStepper(this);
}

// GetBodyCount also counts the static bodies made for colliders without a Rigidbody2D, so zero
// means no fixtures either. Pairs or events still pending, or a step in progress, also block the
// swap. The new world starts bare, so gravity, listener and filter are set again.
bool World2D::RestartIfEmpty() {
    if (m_world->GetBodyCount() != 0 || m_inStep || !m_pairs.empty() || !m_events.empty()) return false;
    const b2Vec2 g = m_world->GetGravity();
    m_world->SetContactListener(nullptr);
    m_world->SetContactFilter(nullptr);
    m_world = std::make_unique<b2World>(g);
    m_world->SetContactListener(this);
    m_world->SetContactFilter(this);
    return true;
}

// Components can outlive the world, so their m_state is cleared first; otherwise ~Rigidbody2D
// would call RemoveBody on a world that is gone.
World2D::~World2D() {
    for (auto& cs : m_colliders) cs->collider->m_state = nullptr;
    for (auto& st : m_bodies) st->rb->m_state = nullptr;
    m_world->SetContactListener(nullptr);
    m_world->SetContactFilter(nullptr);
    m_world.reset();
}

// ---- membership ----

void World2D::MakeBody(BodyState2D& st) {
    const Rigidbody2D& rb = *st.rb;
    st.type = rb.bodyType;
    st.mass = rb.mass;
    st.freezeRotation = rb.freezeRotation;
    st.simulated = rb.simulated;
    b2BodyDef def;
    def.type = ToB2(rb.bodyType);
    def.position.Set(st.pose.position.x, st.pose.position.y);
    def.angle = TwistAngleZ(st.pose.rotation);
    def.linearDamping = std::max(0.0f, rb.drag);
    def.angularDamping = std::max(0.0f, rb.angularDrag);
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.freezeRotation;
    def.enabled = rb.simulated;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&st);
    // SyncBodies decides the Box2D velocity of a kinematic body, and a static one has none, so the
    // component's velocity is put aside until ApplyType makes the body dynamic.
    if (rb.bodyType == RigidbodyType2D::Dynamic) {
        def.linearVelocity.Set(rb.m_velocity.x, rb.m_velocity.y);
        def.angularVelocity = rb.m_angularVelocity;
    } else {
        st.savedLinear.Set(rb.m_velocity.x, rb.m_velocity.y);
        st.savedAngular = rb.m_angularVelocity;
    }
    st.body = m_world->CreateBody(&def);
    st.writtenPosition = def.position;
    st.writtenAngle = def.angle;
    st.writtenRotation = st.pose.rotation;
    ApplyMass(st);
}

// Takes the body out and rehomes its colliders, each on the body BodyFor names or on a static one
// of its own. The part list is copied so that the second loop does not depend on st after
// DropBody. Exits are sent once every collider is attached again, because receivers may change the
// world.
void World2D::LeaveBody(BodyState2D& st) {
    std::vector<ColliderState2D*> parts = st.parts;
    Announced ended;
    for (ColliderState2D* cs : parts) {
        EndTriggersOf(*cs, &ended);  // the fixtures go; overlaps found again are new ones
        // DestroyBody frees the fixtures along with the body; a pointer left here would make
        // Detach destroy its fixture a second time.
        cs->fixture = nullptr;
        cs->body = nullptr;
    }
    m_world->DestroyBody(st.body);
    DropBody(&st);
    for (ColliderState2D* cs : parts) {
        cs->pose = WorldPose::Of(cs->collider->transform());
        Attach(*cs, BodyFor(*cs->collider));
    }
    SendExits(ended);
}

// Ends the trigger pairs of one collider. With `now` null the exits are recorded for Deliver,
// which suits the sync before a step; otherwise they are counted here and collected for the caller
// to pass to SendExits.
void World2D::EndTriggersOf(ColliderState2D& cs, Announced* now) {
    EndPairsOf(cs, [&](TriggerPair2D& p, ColliderState2D&) {
        if (!now) return RecordExit(p);
        ++m_counts.triggerExits;
        now->emplace_back(p.a->ref, p.b->ref);
    });
}

// Moves a collider to a body, or with none to a static Box2D body of its own. Callers end its
// trigger pairs first: Detach destroys the fixture outside the step, where EndContact does
// nothing.
void World2D::Attach(ColliderState2D& cs, BodyState2D* body) {
    Detach(cs);
    cs.body = body;
    cs.onBodyObject = body && &body->rb->gameObject() == &cs.collider->gameObject();
    if (body) {
        body->parts.push_back(&cs);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(cs.pose.position.x, cs.pose.position.y);
        def.angle = TwistAngleZ(cs.pose.rotation);
        cs.own = m_world->CreateBody(&def);
    }
    ComputeShape(cs, cs.onBodyObject ? body->pose : cs.pose);
    BuildFixture(cs);
    if (!body) WakeContacts(cs.own);
}

// Leaves the collider with no fixture and no body. Its own static body takes the fixture down with
// it, so that pointer is cleared before the check below. A shared body lives on: its inertia is
// worked out from the remaining shapes, and it is woken because its support may be gone.
void World2D::Detach(ColliderState2D& cs) {
    if (cs.own) {
        WakeContacts(cs.own);  // whatever rested on it falls
        m_world->DestroyBody(cs.own);
        cs.own = nullptr;
        cs.fixture = nullptr;
    }
    if (cs.fixture) {
        cs.fixture->GetBody()->DestroyFixture(cs.fixture);
        cs.fixture = nullptr;
    }
    if (BodyState2D* body = cs.body) {
        cs.body = nullptr;
        std::erase(body->parts, &cs);
        ApplyMass(*body);
        body->body->SetAwake(true);
    }
}

void World2D::ReattachBelow(GameObject& root) {
    Announced ended;
    ForMovedBelow(root, [&](ColliderState2D& cs, BodyState2D* want) {
        EndTriggersOf(cs, &ended);
        Attach(cs, want);
    });
    SendExits(ended);
}

// Works out centre, angle and size in the frame of the Box2D body that holds the fixture, stores
// them in cs and answers whether they changed. Attach ignores the answer because it builds a new
// fixture anyway. Sizes are compared exactly, place and angle with a tolerance.
bool World2D::ComputeShape(ColliderState2D& cs, const WorldPose& pose) {
    const Collider2D& c = *cs.collider;
    const Vector3 s = pose.scale;
    b2Vec2 base(0, 0);
    float baseAngle = 0;
    if (cs.body && !cs.onBodyObject) {
        // A collider on a child: its place in the body's frame.
        const WorldPose& bp = cs.body->pose;
        const float bodyAngle = TwistAngleZ(bp.rotation);
        // With the body at (2, 1) turned 90 degrees and the child at (2, 3), the difference (0, 2)
        // is turned back by 90 degrees and gives (2, 0).
        base = Rotate(-bodyAngle, b2Vec2(pose.position.x - bp.position.x, pose.position.y - bp.position.y));
        baseAngle = WrapAngle(TwistAngleZ(pose.rotation) - bodyAngle);
    }
    const b2Vec2 scaled(c.offset.x * s.x, c.offset.y * s.y);
    const b2Vec2 center = baseAngle == 0 ? base + scaled : base + Rotate(baseAngle, scaled);
    bool changed = Differs(center, cs.center, kPoseEpsilon) || std::fabs(baseAngle - cs.angle) > kPoseEpsilon;
    cs.center = center;
    cs.angle = baseAngle;
    if (c.m_kind == Collider2D::ShapeKind::Circle) {
        const auto& circle = static_cast<const CircleCollider2D&>(c);
        const float r = std::max(kMinSize, std::fabs(circle.radius) * MaxAbs(s.x, s.y));
        changed |= r != cs.radius;
        cs.radius = r;
    } else {
        const auto& box = static_cast<const BoxCollider2D&>(c);
        // Size (2, 1) under scale (3, -1) gives half extents (3, 0.5); kMinSize keeps a zero size
        // from making a degenerate polygon.
        const b2Vec2 half(std::max(kMinSize, std::fabs(box.size.x * s.x) * 0.5f),
                          std::max(kMinSize, std::fabs(box.size.y * s.y) * 0.5f));
        changed |= Differs(half, cs.half, 0);
        cs.half = half;
    }
    return changed;
}

// Makes the fixture from the values stored in cs, not from the component, so callers refresh those
// first. CreateFixture copies the shape, which is why locals will do. It also resets the body's
// mass from the density, so ApplyMass has to follow.
void World2D::BuildFixture(ColliderState2D& cs) {
    b2Body* target = cs.body ? cs.body->body : cs.own;
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (cs.collider->m_kind == Collider2D::ShapeKind::Circle) {
        circle.m_radius = cs.radius;
        circle.m_p = cs.center;
        def.shape = &circle;
    } else {
        box.SetAsBox(cs.half.x, cs.half.y, cs.center, cs.angle);
        def.shape = &box;
    }
    def.friction = cs.friction;
    def.restitution = cs.bounciness;
    def.density = 1;  // replaced by the body's mass (ApplyMass)
    def.isSensor = cs.trigger;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&cs);
    cs.fixture = target->CreateFixture(&def);
    if (cs.body) ApplyMass(*cs.body);
}

void World2D::ApplyShape(ColliderState2D& cs) {
    b2Shape* shape = cs.fixture->GetShape();
    if (cs.collider->m_kind == Collider2D::ShapeKind::Circle) {
        auto* circle = static_cast<b2CircleShape*>(shape);
        circle->m_radius = cs.radius;
        circle->m_p = cs.center;
    } else {
        static_cast<b2PolygonShape*>(shape)->SetAsBox(cs.half.x, cs.half.y, cs.center, cs.angle);
    }
    // Resized in place, so contacts survive; moving the body onto itself refreshes the broadphase.
    b2Body* b = cs.fixture->GetBody();
    b->SetTransform(b->GetPosition(), b->GetAngle());
    if (cs.body) {
        ApplyMass(*cs.body);
        b->SetAwake(true);
    } else {
        WakeContacts(b);
    }
}

// Gives the body its whole mass whatever its shapes are. Inertia is summed over the solid shapes
// at density 1 and then scaled: a centred 1 x 1 box has mass 1 and inertia 1/6, so body mass 3
// gives 0.5. With no solid shape it is that of a disc of radius 0.5, for instance 0.25 for mass 2.
// It must run after calls that make Box2D reset the mass, such as SetType or CreateFixture.
void World2D::ApplyMass(BodyState2D& st) {
    b2Body& b = *st.body;
    if (b.GetType() != b2_dynamicBody) return;
    float shapeMass = 0, shapeInertia = 0;
    for (b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        shapeMass += md.mass;
        shapeInertia += md.I;  // about the body's origin
    }
    b2MassData data;
    data.mass = std::max(1e-4f, st.mass);
    data.center.SetZero();
    data.I = shapeMass > 0 ? shapeInertia * data.mass / shapeMass : 0.5f * data.mass * 0.25f;
    b.SetMassData(&data);
}

// Switches the type and keeps the velocity across a spell as Kinematic or Static: it is saved on
// leaving Dynamic and restored on return. Callers end trigger pairs first, because SetType drops
// the contacts.
void World2D::ApplyType(BodyState2D& st, RigidbodyType2D type) {
    b2Body& b = *st.body;
    if (st.type == RigidbodyType2D::Dynamic && type != RigidbodyType2D::Dynamic) {
        st.savedLinear = b.GetLinearVelocity();
        st.savedAngular = b.GetAngularVelocity();
    }
    const RigidbodyType2D was = st.type;
    st.type = type;
    b.SetType(ToB2(type));
    if (type == RigidbodyType2D::Dynamic) {
        ApplyMass(st);
        if (was != RigidbodyType2D::Dynamic) {
            b.SetLinearVelocity(st.savedLinear);
            b.SetAngularVelocity(st.savedAngular);
        }
        st.writtenPosition = b.GetPosition();
        st.writtenAngle = b.GetAngle();
        st.writtenRotation = st.pose.rotation;
    } else {
        b.SetLinearVelocity(b2Vec2(0, 0));
        b.SetAngularVelocity(0);
    }
    b.SetAwake(true);
}

// Wakes the bodies that touch this one or whose bounds overlap it. When a static body moves it is
// called on both sides of SetTransform: before, for what rested on the old place, and after, for
// what lies at the new one.
void World2D::WakeContacts(b2Body* body) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    // A new or moved static shape may cover sleeping bodies it has no contact with yet.
    struct Waker : b2QueryCallback {
        bool ReportFixture(b2Fixture* f) override {
            f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        m_world->QueryAABB(&waker, box);
    }
}

// ---- component access ----

Vector2 World2D::Velocity(const BodyState2D& st) const {
    // A kinematic body reports its saved velocity, not the one SyncBodies gives it to follow its
    // Transform.
    const b2Vec2 v = st.type == RigidbodyType2D::Dynamic ? st.body->GetLinearVelocity() : st.savedLinear;
    return {v.x, v.y};
}

void World2D::SetVelocity(BodyState2D& st, Vector2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    if (st.type != RigidbodyType2D::Dynamic) {
        st.savedLinear.Set(v.x, v.y);
        return;
    }
    st.body->SetLinearVelocity(b2Vec2(v.x, v.y));
    st.body->SetAwake(true);
}

float World2D::AngularVelocity(const BodyState2D& st) const {
    return st.type == RigidbodyType2D::Dynamic ? st.body->GetAngularVelocity() : st.savedAngular;
}

void World2D::SetAngularVelocity(BodyState2D& st, float w) {
    if (!std::isfinite(w)) return;
    if (st.type != RigidbodyType2D::Dynamic) {
        st.savedAngular = w;
        return;
    }
    // Fixed rotation only takes away the inertia in Box2D; a spin set directly would still turn
    // the body.
    if (st.rb->freezeRotation) w = 0;
    st.body->SetAngularVelocity(w);
    st.body->SetAwake(true);
}

// Both modes act at the centre of mass, so neither adds spin, and both wake the body. A force
// gathers until the next step uses it up; an impulse changes the velocity at once.
void World2D::AddForce(BodyState2D& st, Vector2 force, ForceMode2D mode) {
    if (st.type != RigidbodyType2D::Dynamic || !std::isfinite(force.x) || !std::isfinite(force.y)) return;
    if (mode == ForceMode2D::Impulse)
        st.body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        st.body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

// Box2D zeroes the velocity and pending force of a body put to sleep, so waking it does not resume
// its motion.
void World2D::Sleep(BodyState2D& st) {
    st.body->SetAwake(false);
}
void World2D::WakeUp(BodyState2D& st) {
    st.body->SetAwake(true);
}
bool World2D::IsSleeping(const BodyState2D& st) const {
    return !st.body->IsAwake();
}

// ---- layers ----

void World2D::RefilterAll() {
    // Refilter marks contacts for another look at ShouldCollide in the next step. Pairs no longer
    // allowed end inside that step, so EndContact sees them.
    for (auto& cs : m_colliders)
        if (cs->fixture) cs->fixture->Refilter();
}

// Takes the place of Box2D's own filter, so category and mask bits have no effect. Layers are read
// from the objects at the time of the call.
bool World2D::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    ColliderState2D* ca = StateOf(a);
    ColliderState2D* cb = StateOf(b);
    if (!ca || !cb) return true;
    return LayersCollide(ca->collider->gameObject().layer, cb->collider->gameObject().layer);
}

// ---- the step ----

void World2D::FixedStep(float dt) {
    if (!(dt > 0)) return;
    const Vector2 g = m_runtime.physics().gravity2D;
    m_world->SetGravity(b2Vec2(g.x, g.y));
    // Bodies go first: SyncColliders places child colliders relative to the body pose read here,
    // and compares poseReads to notice a new one.
    SyncBodies(dt);
    SyncColliders();
    m_inStep = true;
    m_world->Step(dt, kVelocityIterations, kPositionIterations);
    m_inStep = false;
    FinishStep();
    ++m_counts.steps;
    Deliver();
}

Vector2 World2D::ShapeSize(const Collider2D& c) {
    if (c.m_kind == Collider2D::ShapeKind::Circle) return {static_cast<const CircleCollider2D&>(c).radius, 0};
    return static_cast<const BoxCollider2D&>(c).size;
}

// True when a sleeping body has nothing new to read. Damping and gravity scale are left out
// because SyncBodies sets them even for a quiet body.
bool World2D::BodyQuiet(const BodyState2D& st, const PoseWatch* checked) const {
    const Rigidbody2D& rb = *st.rb;
    return !st.body->IsAwake() && rb.simulated == st.simulated && rb.bodyType == st.type &&
           rb.freezeRotation == st.freezeRotation && rb.mass == st.mass &&
           st.watch.Unchanged(rb.gameObject().transform(), checked);
}

// Relies on SyncBodies having run in the same step. A new body pose changes where a child collider
// lies in the body's frame, so it forces a full read even if the collider's own Transform stayed
// put.
bool World2D::ColliderQuiet(const ColliderState2D& cs) const {
    if (cs.readEpoch != m_bodyEpoch) return false;
    if (cs.body && (cs.body->body->IsAwake() || cs.readBodyPose != cs.body->poseReads)) return false;
    const Collider2D& c = *cs.collider;
    if (c.isTrigger != cs.trigger || c.friction != cs.friction || c.bounciness != cs.bounciness ||
        !(c.offset == cs.readOffset) || !(ShapeSize(c) == cs.readSize) || c.gameObject().layer != cs.layer)
        return false;
    // On the body's own object its chain is the body's, unchanged since the body's last read.
    return cs.onBodyObject || cs.watch.Unchanged(c.gameObject().transform());
}

void World2D::SyncBodies(float dt) {
    // Nothing below writes a Transform: a resting neighbour's chain vouches for shared parents.
    const PoseWatch* checked = nullptr;
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        BodyState2D& st = *m_bodies[i];
        Rigidbody2D& rb = *st.rb;
        b2Body& b = *st.body;
        if (BodyQuiet(st, checked)) {
            checked = &st.watch;
            b.SetLinearDamping(std::max(0.0f, rb.drag));
            b.SetAngularDamping(std::max(0.0f, rb.angularDrag));
            b.SetGravityScale(rb.gravityScale);
            st.awakeAtStart = false;
            continue;
        }
        st.pose = WorldPose::Of(rb.transform());
        ++st.poseReads;
        bool repeatable = true;  // reading the same pose again would change nothing
        if (rb.simulated != st.simulated) {
            // Disabling a body destroys its contacts outside the step, where EndContact does
            // nothing, so the exits are recorded first. The type change below needs the same.
            if (!rb.simulated)
                for (ColliderState2D* cs : st.parts) EndTriggersOf(*cs, nullptr);
            st.simulated = rb.simulated;
            b.SetEnabled(rb.simulated);
        }
        if (rb.bodyType != st.type) {
            for (ColliderState2D* cs : st.parts) EndTriggersOf(*cs, nullptr);
            ApplyType(st, rb.bodyType);
        }
        if (rb.freezeRotation != st.freezeRotation) {
            st.freezeRotation = rb.freezeRotation;
            b.SetFixedRotation(rb.freezeRotation);  // resets Box2D's mass: ours goes back on below
            ApplyMass(st);
        }
        if (rb.mass != st.mass) {
            st.mass = rb.mass;
            ApplyMass(st);
        }
        b.SetLinearDamping(std::max(0.0f, rb.drag));
        b.SetAngularDamping(std::max(0.0f, rb.angularDrag));
        b.SetGravityScale(rb.gravityScale);

        const b2Vec2 target(st.pose.position.x, st.pose.position.y);
        switch (st.type) {
            case RigidbodyType2D::Dynamic: {
                // Unchanged since we wrote it (the common case): no angle to work out.
                if (!Differs(target, st.writtenPosition, kPoseEpsilon) &&
                    !Differs(st.pose.rotation, st.writtenRotation, kPoseEpsilon))
                    break;
                const float angle = TwistAngleZ(st.pose.rotation);
                const float turned = std::fabs(WrapAngle(angle - st.writtenAngle));
                if (Differs(target, st.writtenPosition, kPoseEpsilon) || turned > kPoseEpsilon) {
                    const bool far =
                        Differs(target, st.writtenPosition, kWakeDistance) || turned > kWakeDistance;
                    b.SetTransform(target, angle);
                    if (far) b.SetAwake(true);
                    st.writtenPosition = target;
                    st.writtenAngle = angle;
                }
                st.writtenRotation = st.pose.rotation;
                break;
            }
            case RigidbodyType2D::Kinematic: {
                const float angle = TwistAngleZ(st.pose.rotation);
                const b2Vec2 d = target - b.GetPosition();
                const float da = WrapAngle(angle - b.GetAngle());
                if (d.Length() > kKinematicJump || std::fabs(da) > kKinematicTurn) {
                    b.SetTransform(target, angle);
                    b.SetLinearVelocity(b2Vec2(0, 0));
                    b.SetAngularVelocity(0);
                } else {
                    // The velocity that lands it on the Transform's pose at the end of this step.
                    const bool still = d.Length() <= kPoseEpsilon && std::fabs(da) <= kPoseEpsilon;
                    // With a step of 0.02 s, a target 0.1 units away needs 5 units per second. A
                    // body already there gets zero and can fall asleep.
                    b.SetLinearVelocity(still ? b2Vec2(0, 0) : (1.0f / dt) * d);
                    b.SetAngularVelocity(still ? 0.0f : da / dt);
                    // The velocity set here has to be cleared in the next step even if the
                    // Transform stays put, so a moving body's pose is not remembered.
                    repeatable = still;
                }
                break;
            }
            case RigidbodyType2D::Static: {
                const float angle = TwistAngleZ(st.pose.rotation);
                if (Differs(target, b.GetPosition(), kPoseEpsilon) ||
                    std::fabs(WrapAngle(angle - b.GetAngle())) > kPoseEpsilon) {
                    WakeContacts(&b);
                    b.SetTransform(target, angle);
                    WakeContacts(&b);
                }
                break;
            }
        }
        // Taken before the step, so FinishStep can tell a body that falls asleep during it, whose
        // last motion must still be written, from one that slept throughout.
        st.awakeAtStart = b.IsAwake();
        if (repeatable)
            st.watch.Remember(rb.transform());
        else
            st.watch.Forget();
    }
}

void World2D::SyncColliders() {
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        ColliderState2D& cs = *m_colliders[i];
        Collider2D& c = *cs.collider;
        if (ColliderQuiet(cs)) continue;
        if (!cs.onBodyObject) {
            BodyState2D* want = BodyFor(c);
            if (want != cs.body) {
                cs.pose = WorldPose::Of(c.transform());
                EndTriggersOf(cs, nullptr);
                Attach(cs, want);
            }
        }
        // The fixture is remade so that its contacts start afresh as the new kind. cs.trigger is
        // set before BuildFixture, which reads it.
        if (c.isTrigger != cs.trigger) {
            EndTriggersOf(cs, nullptr);
            cs.trigger = c.isTrigger;
            cs.fixture->GetBody()->DestroyFixture(cs.fixture);
            cs.fixture = nullptr;
            BuildFixture(cs);
        }
        ReadPose(cs);
        if (cs.own) {
            const b2Vec2 target(cs.pose.position.x, cs.pose.position.y);
            const float angle = TwistAngleZ(cs.pose.rotation);
            if (Differs(target, cs.own->GetPosition(), kPoseEpsilon) ||
                std::fabs(WrapAngle(angle - cs.own->GetAngle())) > kPoseEpsilon) {
                WakeContacts(cs.own);
                cs.own->SetTransform(target, angle);
                WakeContacts(cs.own);
            }
        }
        if (ComputeShape(cs, cs.pose)) ApplyShape(cs);
        if (c.friction != cs.friction || c.bounciness != cs.bounciness) {
            cs.friction = c.friction;
            cs.bounciness = c.bounciness;
            cs.fixture->SetFriction(c.friction);
            cs.fixture->SetRestitution(c.bounciness);
        }
        const int layer = c.gameObject().layer;
        if (layer != cs.layer) {
            cs.layer = layer;
            // With no ignored pair of layers a change of layer cannot alter what ShouldCollide
            // answers, so there is nothing to refilter.
            if (AnyLayerIgnored()) cs.fixture->Refilter();
        }
        cs.watch.Remember(c.transform());
        cs.readOffset = c.offset;
        cs.readSize = ShapeSize(c);
        cs.readEpoch = m_bodyEpoch;
        cs.readBodyPose = cs.body ? cs.body->poseReads : 0;
    }
}

void World2D::FinishStep() {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        BodyState2D& st = *m_bodies[i];
        b2Body& b = *st.body;
        if (st.type != RigidbodyType2D::Dynamic || !b.IsEnabled()) continue;
        if (!b.IsAwake() && !st.awakeAtStart) continue;
        const b2Vec2 p = b.GetPosition();
        const float a = b.GetAngle();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(a) ||
            !std::isfinite(b.GetLinearVelocity().x) || !std::isfinite(b.GetLinearVelocity().y)) {
            spdlog::error("Rigidbody2D on '{}' left the simulation (not a number); put back at rest",
                          st.rb->name());
            b.SetTransform(st.writtenPosition, st.writtenAngle);
            b.SetLinearVelocity(b2Vec2(0, 0));
            b.SetAngularVelocity(0);
            continue;
        }
        const Quaternion q = RotationOf(b.GetTransform().q);
        SetWorldPose(st.rb->transform(), Vector3{p.x, p.y, st.pose.position.z}, q);
        // The write above changes the Transform, so the watch is dropped. The written pose is what
        // SyncBodies later compares with to spot a move from outside.
        st.watch.Forget();
        st.writtenPosition = p;
        st.writtenAngle = a;
        st.writtenRotation = q;
    }
}

// ---- contacts ----

void World2D::BeginContact(b2Contact* contact) {
    if (!m_inStep) return;  // contacts remade outside the step are handled by whoever remade them
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ColliderState2D* ca = StateOf(fa);
    ColliderState2D* cb = StateOf(fb);
    if (!ca || !cb) return;
    ColliderState2D* lo = ca->id < cb->id ? ca : cb;
    ColliderState2D* hi = lo == ca ? cb : ca;
    if (fa->IsSensor() || fb->IsSensor()) {
        auto [it, fresh] = m_pairs.try_emplace(PairKey(ca->id, cb->id));
        if (!fresh) return;  // still overlapping from before
        it->second.a = lo;
        it->second.b = hi;
        RecordEnter(*lo, *hi);
        return;
    }
    // Surfaces combine by averaging, as in the 3D world.
    contact->SetFriction((fa->GetFriction() + fb->GetFriction()) * 0.5f);
    contact->SetRestitution((fa->GetRestitution() + fb->GetRestitution()) * 0.5f);
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Two contact points give their middle. With none the manifold holds no usable point, and the
    // middle between the two bodies is taken.
    const int n = contact->GetManifold()->pointCount;
    b2Vec2 point = n > 1 ? 0.5f * (wm.points[0] + wm.points[1]) : wm.points[0];
    if (n == 0) point = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
    // Box2D's normal points from A to B; ours from the higher id towards the lower.
    const b2Vec2 normal = lo == ca ? -wm.normal : wm.normal;
    const b2Vec2 va = lo->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point);
    const b2Vec2 vb = hi->fixture->GetBody()->GetLinearVelocityFromWorldPoint(point);
    RecordBegin(*lo, *hi, Vector2{point.x, point.y}, Vector2{normal.x, normal.y}, Vector2{va.x, va.y},
                Vector2{vb.x, vb.y});
}

void World2D::EndContact(b2Contact* contact) {
    if (!m_inStep) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // Only triggers report an end; solid contacts are recorded when they begin and not when they
    // part.
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    ColliderState2D* ca = StateOf(fa);
    ColliderState2D* cb = StateOf(fb);
    if (!ca || !cb) return;
    auto it = m_pairs.find(PairKey(ca->id, cb->id));
    if (it == m_pairs.end()) return;
    if (it->second.announced) RecordExit(it->second);
    // Entered and left within one step: the pending enter finds no pair and is dropped.
    m_pairs.erase(it);
}

// ---- queries ----

Collider2D* World2D::OverlapPoint(Vector2 point, int layerMask) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
    struct Probe : b2QueryCallback {
        b2Vec2 p;
        int mask;
        bool triggers;
        ColliderState2D* found = nullptr;
        // Returning true goes on with the search and false ends it. The first match wins, so among
        // overlapping colliders the choice follows Box2D's tree, not distance or age. TestPoint is
        // needed because the tree only knows bounding boxes.
        bool ReportFixture(b2Fixture* f) override {
            ColliderState2D* cs = StateOf(f);
            if (!cs || !LayerMask::Contains(mask, cs->collider->gameObject().layer)) return true;
            if (cs->trigger && !triggers) return true;
            if (!f->TestPoint(p)) return true;
            found = cs;
            return false;
        }
    } probe;
    probe.p.Set(point.x, point.y);
    probe.mask = layerMask;
    probe.triggers = queriesHitTriggers;
    b2AABB box;
    box.lowerBound = probe.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = probe.p + b2Vec2(1e-4f, 1e-4f);
    m_world->QueryAABB(&probe, box);
    return probe.found ? probe.found->collider : nullptr;
}

// The running counters come from m_counts; the rest is counted now. Static bodies made for lone
// colliders are not in `bodies`, and touchingPairs includes triggers, since Box2D calls
// overlapping sensors touching too.
PhysicsStats World2D::Stats() const {
    PhysicsStats s = m_counts;
    s.bodies = static_cast<int>(m_bodies.size());
    s.colliders = static_cast<int>(m_colliders.size());
    for (const auto& st : m_bodies)
        if (st->type == RigidbodyType2D::Dynamic && st->body->IsEnabled() && st->body->IsAwake())
            ++s.awakeBodies;
    s.touchingPairs = 0;
    for (const b2Contact* c = m_world->GetContactList(); c; c = c->GetNext())
        if (c->IsTouching()) ++s.touchingPairs;
    return s;
}

}  // namespace engine::detail
