// What the Box2D and the Bullet world do alike, written once: their slot in the Runtime, the layer
// table, the body and collider lists, and the recording and delivery of contacts and triggers.
// Engine-internal, like the worlds that derive from it.
//
// Rules:
// - A world derives as `class World : public WorldCommon<World, ColliderState, BodyState, Pair>`.
//   The component types follow from the states; the dimension (2D when the collider is a
//   Collider2D) picks the Runtime slot, the public class name for log lines and the user hooks.
// - States carry the fields the common code reads: a collider state `world, id, collider, ref, body,
//   trigger, friction, bounciness, layer, pose`; a body state `world, rb, ref, pose`; a pair `a, b`
//   (lower id first), `trigger` and `announced`. The components name their state `m_state`.
// - Events are recorded while the world steps, where no user code may run, and delivered after it.
//   A side that was removed or re-made in between (its id changed) gets nothing; a pair's trigger
//   enter is delivered only while the pair still exists, and marks it announced, so that only an
//   announced overlap ever gets an exit.
// - User hooks run through SendToComponents: a throwing hook is logged and the others still run.
#pragma once

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/Layers.hpp"
#include "engine/physics/PhysicsInternal.hpp"
#include "engine/physics/PhysicsStats.hpp"

namespace engine {
class Collider2D;
struct Collision;
struct Collision2D;
}  // namespace engine

namespace engine::detail {

// Smallest shape size: a collider growing from nothing still needs a valid shape.
inline constexpr float kMinSize = 1e-4f;
// Transform changes below this are rounding; below the second they move a body without waking it.
inline constexpr float kPoseEpsilon = 1e-6f;
inline constexpr float kWakeDistance = 1e-3f;
// A kinematic body asked to move further than this in one step jumps instead of sweeping.
inline constexpr float kKinematicJump = 2.0f;

template <class Derived, class ColliderState, class BodyState, class Pair>
class WorldCommon : public IFixedStepper {
public:
    using ColliderT = std::remove_pointer_t<decltype(ColliderState::collider)>;
    using RigidbodyT = std::remove_pointer_t<decltype(BodyState::rb)>;
    static constexpr bool k2D = std::is_same_v<ColliderT, Collider2D>;
    using Vec = std::conditional_t<k2D, Vector2, Vector3>;
    using CollisionT = std::conditional_t<k2D, Collision2D, Collision>;
    static constexpr auto kSlot = k2D ? &WorldSlots::world2D : &WorldSlots::world3D;
    static constexpr const char* kApi = k2D ? "Physics2D" : "Physics";

    // The current Runtime's world; Find answers none while it has none.
    static Derived* Find() {
        if (!Runtime::HasCurrent()) return nullptr;
        WorldSlots* slots = FindWorldSlots(Runtime::Current());
        return slots ? static_cast<Derived*>((slots->*kSlot).get()) : nullptr;
    }
    static Derived& Get() {
        Runtime& rt = Runtime::Current();
        auto& slot = WorldSlotsOf(rt).*kSlot;
        if (!slot) slot = std::make_unique<Derived>(rt);
        return static_cast<Derived&>(*slot);
    }

    bool LayersCollide(int a, int b) const {
        if (!m_anyIgnored) return true;
        if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) return true;
        return ((m_ignore[a] >> b) & 1u) == 0;
    }
    bool IgnoresLayerCollision(int a, int b) const { return !LayersCollide(a, b); }
    void SetIgnoreLayerCollision(int a, int b, bool ignore) {
        if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) {
            spdlog::error("{}::IgnoreLayerCollision: layers {} and {} are not both in 0..31", kApi, a, b);
            return;
        }
        if (IgnoresLayerCollision(a, b) == ignore) return;
        if (ignore) {
            m_ignore[a] |= 1u << b;
            m_ignore[b] |= 1u << a;
        } else {
            m_ignore[a] &= ~(1u << b);
            m_ignore[b] &= ~(1u << a);
        }
        m_anyIgnored = false;
        for (uint32_t row : m_ignore) m_anyIgnored |= row != 0;
        self().RefilterAll();
    }
    bool queriesHitTriggers = true;

    // Components join and leave; the backend's parts are the world's hooks (MakeBody, LeaveBody,
    // JoinCollider, LeaveCollider).
    void AddBody(RigidbodyT& rb) {
        if (rb.m_state) return;
        BodyState& st = NewBody(rb);
        self().MakeBody(st);
        self().ReattachBelow(rb.gameObject());
    }
    // The body's velocity stays on the component; its colliders fall to the next body up, or
    // become static.
    void RemoveBody(RigidbodyT& rb) {
        BodyState* st = rb.m_state;
        if (!st) return;
        rb.m_velocity = self().Velocity(*st);
        rb.m_angularVelocity = self().AngularVelocity(*st);
        rb.m_state = nullptr;
        ++m_bodyEpoch;
        self().LeaveBody(*st);
    }
    void AddCollider(ColliderT& collider) {
        if (collider.m_state) return;
        self().JoinCollider(NewCollider(collider));
    }
    // Takes a leaving collider's pairs off, then LeaveCollider takes it out of the backend.
    // Announced overlaps are closed now, while the collider can still be named.
    void RemoveCollider(ColliderT& collider) {
        ColliderState* cs = collider.m_state;
        if (!cs) return;
        Others others;
        EndPairsOf(*cs, [&](Pair&, ColliderState& other) { others.emplace_back(other.ref, other.id); });
        self().LeaveCollider(*cs);
        collider.m_state = nullptr;
        Drop(m_colliders, cs);
        for (auto& [ref, id] : others) {
            if (!Live(ref, id)) continue;
            ++m_counts.triggerExits;
            SendTrigger(*ref, collider, false);
        }
    }

protected:
    enum class EventKind : uint8_t { Begin, Enter, Exit };
    struct Event {
        EventKind kind;
        uint32_t idA, idB;
        Ref<ColliderT> a, b;
        Vec point, normal;  // normal from b towards a
        Vec velocityA, velocityB;
    };
    // Announced overlaps of a collider that goes: the other sides, named by reference and id.
    using Others = std::vector<std::pair<Ref<ColliderT>, uint32_t>>;

    explicit WorldCommon(Runtime& runtime) : m_runtime(runtime) {}

    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    static uint64_t PairKey(uint32_t x, uint32_t y) {
        return x < y ? (uint64_t(x) << 32) | y : (uint64_t(y) << 32) | x;
    }

    // ---- membership ----

    // The body of this world on the collider's object or on its nearest ancestor.
    BodyState* BodyFor(ColliderT& collider) const {
        for (GameObject* o = &collider.gameObject(); o; o = o->parentObject())
            for (const auto& c : o->components())
                if (auto* rb = dynamic_cast<RigidbodyT*>(c.get()))
                    if (rb->m_state && rb->m_state->world == &self()) return rb->m_state;
        return nullptr;
    }
    static bool IsBelow(const GameObject& o, const GameObject& root) {
        for (const GameObject* p = &o; p; p = p->parentObject())
            if (p == &root) return true;
        return false;
    }
    // Calls fn(state, body) for every collider below `root` that now belongs to another body.
    template <class Fn>
    void ForMovedBelow(GameObject& root, Fn&& fn) {
        for (size_t i = 0; i < m_colliders.size(); ++i) {
            ColliderState& cs = *m_colliders[i];
            if (!IsBelow(cs.collider->gameObject(), root)) continue;
            BodyState* want = BodyFor(*cs.collider);
            if (want != cs.body) fn(cs, want);
        }
    }

    // A new state for a body joining the world, listed and linked to its component.
    BodyState& NewBody(RigidbodyT& rb) {
        auto st = std::make_unique<BodyState>();
        st->world = &self();
        st->rb = &rb;
        st->ref = Ref<RigidbodyT>(&rb);
        st->pose = WorldPose::Of(rb.transform());
        BodyState& raw = *st;
        rb.m_state = &raw;
        m_bodies.push_back(std::move(st));
        ++m_bodyEpoch;
        return raw;
    }
    // The state of a body that left (RemoveBody), dropped once its colliders are off it.
    void DropBody(BodyState* st) { Drop(m_bodies, st); }

    ColliderState& NewCollider(ColliderT& collider) {
        auto cs = std::make_unique<ColliderState>();
        cs->world = &self();
        cs->id = m_nextId++;
        cs->collider = &collider;
        cs->ref = Ref<ColliderT>(&collider);
        cs->trigger = collider.isTrigger;
        cs->friction = collider.friction;
        cs->bounciness = collider.bounciness;
        cs->layer = collider.gameObject().layer;
        cs->pose = WorldPose::Of(collider.transform());
        ColliderState& raw = *cs;
        collider.m_state = &raw;
        m_colliders.push_back(std::move(cs));
        return raw;
    }
    // The pose a collider's shape follows: its body's when it sits on the body's own object.
    static const WorldPose& ReadPose(ColliderState& cs) {
        if (cs.onBodyObject) return cs.pose = cs.body->pose;
        return cs.pose = WorldPose::Of(cs.collider->transform());
    }

    // ---- recording (inside the step: no user code) ----

    void RecordBegin(const ColliderState& lo, const ColliderState& hi, Vec point, Vec normal, Vec va,
                     Vec vb) {
        ++m_counts.contactBegins;
        m_events.push_back({EventKind::Begin, lo.id, hi.id, lo.ref, hi.ref, point, normal, va, vb});
    }
    void RecordEnter(const ColliderState& lo, const ColliderState& hi) {
        ++m_counts.triggerEnters;
        m_events.push_back({EventKind::Enter, lo.id, hi.id, lo.ref, hi.ref, {}, {}, {}, {}});
    }
    // An exit for after the step, uncounted (RecordExit counts).
    void PushExit(const ColliderState& a, const ColliderState& b) {
        m_events.push_back({EventKind::Exit, a.id, b.id, a.ref, b.ref, {}, {}, {}, {}});
    }
    void RecordExit(const Pair& p) {
        ++m_counts.triggerExits;
        PushExit(*p.a, *p.b);
    }
    // Forgets every pair of `cs`, first calling announced(pair, other side) for each trigger overlap
    // whose enter was delivered.
    template <class Fn>
    void EndPairsOf(const ColliderState& cs, Fn&& announced) {
        for (auto it = m_pairs.begin(); it != m_pairs.end();) {
            Pair& p = it->second;
            if (p.a != &cs && p.b != &cs) {
                ++it;
                continue;
            }
            if (p.trigger && p.announced) announced(p, p.a == &cs ? *p.b : *p.a);
            it = m_pairs.erase(it);
        }
    }

    // ---- delivery (after the step) ----

    bool Live(const Ref<ColliderT>& c, uint32_t id) const {
        const ColliderT* p = c.Get();
        return p && p->m_state && p->m_state->world == &self() && p->m_state->id == id;
    }

    void Deliver() {
        if (m_events.empty()) return;
        std::vector<Event> events;
        events.swap(m_events);
        // In the order of the colliders' ids, not in the libraries' order (which follows their
        // pair caches and trees, and so what the world held before): the same game delivers alike.
        std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
            return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
        });
        for (const Event& e : events) {
            switch (e.kind) {
                case EventKind::Begin:
                    if (!Live(e.a, e.idA) || !Live(e.b, e.idB)) break;
                    SendCollision(*e.a->m_state, *e.b->m_state, e, true);
                    if (!Live(e.a, e.idA) || !Live(e.b, e.idB)) break;
                    SendCollision(*e.b->m_state, *e.a->m_state, e, false);
                    break;
                case EventKind::Enter: {
                    if (!Live(e.a, e.idA) || !Live(e.b, e.idB)) break;
                    auto it = m_pairs.find(PairKey(e.idA, e.idB));
                    if (it == m_pairs.end()) break;
                    it->second.announced = true;
                    SendTrigger(*e.a, *e.b, true);
                    if (!Live(e.a, e.idA) || !Live(e.b, e.idB)) break;
                    SendTrigger(*e.b, *e.a, true);
                    break;
                }
                case EventKind::Exit:
                    if (!e.a || !e.b) break;
                    SendTrigger(*e.a, *e.b, false);
                    if (!e.a || !e.b) break;
                    SendTrigger(*e.b, *e.a, false);
                    break;
            }
        }
        events.clear();
        if (m_events.empty()) m_events.swap(events);  // keep the storage: a busy frame allocates once
    }

    // Exits collected while a change was under way, delivered once it is complete.
    void SendExits(const std::vector<std::pair<Ref<ColliderT>, Ref<ColliderT>>>& pairs) {
        for (const auto& [a, b] : pairs) {
            if (a && b) SendTrigger(*a, *b, false);
            if (a && b) SendTrigger(*b, *a, false);
        }
    }

    void SendCollision(ColliderState& me, ColliderState& other, const Event& e, bool meIsA) {
        CollisionT c;
        c.collider = other.ref;
        c.rigidbody = other.body ? other.body->ref : Ref<RigidbodyT>();
        c.gameObject = Ref<GameObject>(&other.collider->gameObject());
        c.thisCollider = me.ref;
        c.point = e.point;
        c.normal = meIsA ? e.normal : -e.normal;
        c.relativeVelocity = meIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        Ref<GameObject> first(&me.collider->gameObject());
        Ref<GameObject> second = me.body ? Ref<GameObject>(&me.body->rb->gameObject()) : Ref<GameObject>();
        if (second == first) second.Reset();
        auto hook = [&c](Component& x) {
            if constexpr (k2D)
                x.OnCollisionEnter2D(c);
            else
                x.OnCollisionEnter(c);
        };
        const char* what = k2D ? "OnCollisionEnter2D" : "OnCollisionEnter";
        if (first) SendToComponents(*first, what, hook);
        if (second && first) SendToComponents(*second, what, hook);
    }

    void SendTrigger(ColliderT& me, ColliderT& other, bool enter) {
        Ref<GameObject> first(&me.gameObject());
        Ref<GameObject> second;
        if (me.m_state && me.m_state->body) second = Ref<GameObject>(&me.m_state->body->rb->gameObject());
        if (second == first) second.Reset();
        Ref<ColliderT> otherRef(&other);
        auto hook = [&](Component& x) {
            if (!otherRef) return;
            if constexpr (k2D)
                enter ? x.OnTriggerEnter2D(*otherRef) : x.OnTriggerExit2D(*otherRef);
            else
                enter ? x.OnTriggerEnter(*otherRef) : x.OnTriggerExit(*otherRef);
        };
        const char* what = k2D ? (enter ? "OnTriggerEnter2D" : "OnTriggerExit2D")
                               : (enter ? "OnTriggerEnter" : "OnTriggerExit");
        if (first) SendToComponents(*first, what, hook);
        if (second) SendToComponents(*second, what, hook);
    }

    bool AnyLayerIgnored() const { return m_anyIgnored; }

    Runtime& m_runtime;
    std::vector<std::unique_ptr<BodyState>> m_bodies;
    std::vector<std::unique_ptr<ColliderState>> m_colliders;
    std::unordered_map<uint64_t, Pair> m_pairs;
    std::vector<Event> m_events;
    uint32_t m_nextId = 1;
    uint64_t m_bodyEpoch = 0;  // counts bodies joining and leaving: collider ownership may change
    PhysicsStats m_counts;

private:
    template <class T>
    static void Drop(std::vector<std::unique_ptr<T>>& list, const T* item) {
        auto it = std::find_if(list.begin(), list.end(), [item](auto& p) { return p.get() == item; });
        if (it != list.end()) list.erase(it);
    }

    uint32_t m_ignore[LayerMask::kLayerCount] = {};  // bit b of row a: layers a and b ignore each other
    bool m_anyIgnored = false;
};

}  // namespace engine::detail
