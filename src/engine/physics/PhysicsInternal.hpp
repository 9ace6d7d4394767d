// Pieces both physics worlds share. Engine-internal: game code includes the public physics headers.
//
// - WorldSlots: the worlds of one Runtime, made on first use and freed when that Runtime dies (the
//   slot rides on a frame-start hook, whose storage the Runtime frees last). Worlds never remove
//   themselves from the Runtime's steppers, so nothing changes that list while it is walked.
// - Poses: engine::WorldPose reads them; SetWorldPose is the inverse write. PoseWatch tells, by
//   comparing the local values along the chain, whether a pose read earlier still holds: a
//   sleeping body whose chain is as it was needs no new read.
// - SendToComponents: calls a hook on every enabled component of an object, tolerating receivers
//   that add, disable or destroy components (and objects) while the walk goes on.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Guard.hpp"
#include "engine/Object.hpp"
#include "engine/Runtime.hpp"

namespace engine::detail {

struct WorldSlots {
    std::unique_ptr<IFixedStepper> world3D;
    std::unique_ptr<IFixedStepper> world2D;
};
// The slots of `runtime`, or none while it has no physics yet.
WorldSlots* FindWorldSlots(const Runtime& runtime);
WorldSlots& WorldSlotsOf(Runtime& runtime);

// Remembers the local pose of a Transform and of each parent, and their order, to tell later whether
// the world pose is still the one read then (it is a function of exactly these values). Comparing is
// cheaper than reading the pose again. A chain deeper than kMaxDepth is never taken as unchanged.
class PoseWatch {
public:
    // `checked`: a watch found unchanged earlier in the same pass, with no Transform written since;
    // ancestors remembered bit for bit as it remembered them hold without a second walk.
    bool Unchanged(const Transform& t, const PoseWatch* checked = nullptr) const {
        if (checked && m_depth > 1 && checked->m_depth == m_depth && m_links[0].t == &t &&
            Same(m_links[0], t) && ParentOf(t) == m_links[1].t &&
            std::memcmp(&m_links[1], &checked->m_links[1], sizeof(Link) * (m_depth - 1)) == 0)
            return true;
        int i = 0;
        for (const Transform* p = &t; p; p = ParentOf(*p), ++i) {
            if (i >= m_depth) return false;
            const Link& l = m_links[i];
            if (l.t != p || !Same(l, *p)) return false;
        }
        return i == m_depth;
    }
    void Remember(const Transform& t) {
        int i = 0;
        for (const Transform* p = &t; p; p = ParentOf(*p), ++i) {
            if (i >= kMaxDepth) {
                m_depth = 0;
                return;
            }
            m_links[i] = {p, p->localPosition, p->localRotation, p->localScale};
        }
        m_depth = i;
    }
    void Forget() { m_depth = 0; }

private:
    static constexpr int kMaxDepth = 6;
    struct Link {
        const Transform* t = nullptr;
        Vector3 position{};
        Quaternion rotation{};
        Vector3 scale{};
    };
    static bool Same(const Link& l, const Transform& t) {
        return l.position == t.localPosition && l.rotation == t.localRotation && l.scale == t.localScale;
    }
    // Transform::parent, inline: the walk runs for every resting body each step.
    static const Transform* ParentOf(const Transform& t) {
        const GameObject* p = t.gameObject().parentObject();
        return p ? &p->transform() : nullptr;
    }
    Link m_links[kMaxDepth];
    int m_depth = 0;  // 0: nothing remembered
};

// Sets a world position and rotation, leaving the local scale alone.
void SetWorldPose(Transform& t, Vector3 position, Quaternion rotation);

inline Quaternion Normalized(Quaternion q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(n > 1e-12f)) return Quaternion::identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// The rotation's twist about world z, in radians (-pi, pi]: the 2D angle of a 3D rotation.
inline float TwistAngleZ(Quaternion q) {
    return 2.0f * std::atan2(q.z, q.w);
}
inline Quaternion RotationZ(float radians) {
    return {0, 0, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
}

inline float MaxAbs(float a, float b) {
    return std::fmax(std::fabs(a), std::fabs(b));
}
inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Calls fn(component) on every enabled component of `go` as it was when the call began.
template <class Fn>
void SendToComponents(GameObject& go, const char* what, Fn&& fn) {
    constexpr size_t kInline = 12;
    Ref<Component> inlineRefs[kInline];
    std::vector<Ref<Component>> more;
    size_t n = 0;
    for (const auto& c : go.components()) {
        if (n < kInline)
            inlineRefs[n++] = Ref<Component>(c.get());
        else
            more.emplace_back(c.get());
    }
    auto call = [&](const Ref<Component>& r) {
        if (Component* c = r.Get())
            if (c->isActiveAndEnabled()) Guard(what, [&] { fn(*c); });
    };
    for (size_t i = 0; i < n; ++i) call(inlineRefs[i]);
    for (const auto& r : more) call(r);
}

}  // namespace engine::detail
