/*
 * Runs a short growth phase on a collider and body that already exist. Active captures the final
 * values and switches the component on, Update interpolates towards them, and Finish drops the
 * references and switches it off again. The references double as the running flag: with neither
 * collider set there is nothing to do.
 */
#include "stage/ScaleCollider.hpp"

#include <algorithm>

#include "engine/Template.hpp"
#include "engine/Time.hpp"

void ScaleCollider::Active() {
    SetEnabled(true);
    m_curTime = 0;
    // Fetched anew on each call, since the fruit's live components are added and replaced at run
    // time.
    m_sphereCollider = GetComponent<engine::SphereCollider>();
    m_rigidbody = GetComponent<engine::Rigidbody>();
    m_circleCollider = nullptr;
    m_rigidbody2D = nullptr;
    if (m_sphereCollider) {
        m_size = m_sphereCollider->radius;
        m_drag = m_rigidbody ? m_rigidbody->drag : 0;
        m_sphereCollider->radius = 0;
        if (m_rigidbody) m_rigidbody->drag = kStartDrag;
        return;
    }
    m_rigidbody = nullptr;
    m_circleCollider = GetComponent<engine::CircleCollider2D>();
    m_rigidbody2D = GetComponent<engine::Rigidbody2D>();
    if (m_circleCollider) {
        m_size = m_circleCollider->radius;
        m_drag = m_rigidbody2D ? m_rigidbody2D->drag : 0;
        m_circleCollider->radius = 0;
        if (m_rigidbody2D) m_rigidbody2D->drag = kStartDrag;
        return;
    }
    m_rigidbody2D = nullptr;
    SetEnabled(false);  // nothing to grow
}

void ScaleCollider::Awake() {
    // Leaves the component on if Active has already found a collider.
    if (!m_sphereCollider && !m_circleCollider) SetEnabled(false);
}

void ScaleCollider::Update() {
    // The collider was destroyed during the growth, for example by SetRigidbody.
    if (!m_sphereCollider && !m_circleCollider) {
        Finish();
        return;
    }
    m_curTime += engine::Time::deltaTime();
    // Non-positive times are a content error; they count as already elapsed.
    const float scale = m_scaleTime > 0 ? std::clamp(m_curTime / m_scaleTime, 0.0f, 1.0f) : 1.0f;
    const float relax = m_dragTime > 0 ? std::clamp(m_curTime / m_dragTime, 0.0f, 1.0f) : 1.0f;
    const float radius = m_size * scale;
    // With a final drag of 3 and half of m_dragTime gone, this is 20 + (3 - 20) * 0.5 = 11.5.
    const float drag = kStartDrag + (m_drag - kStartDrag) * relax;
    // Waits for the longer of the two times; the shorter one's value stays clamped at its end
    // meanwhile.
    const bool done = m_curTime >= m_scaleTime && m_curTime >= m_dragTime;
    if (m_sphereCollider) {
        m_sphereCollider->radius = done ? m_size : radius;
        if (m_rigidbody) m_rigidbody->drag = done ? m_drag : drag;
    } else {
        m_circleCollider->radius = done ? m_size : radius;
        if (m_rigidbody2D) m_rigidbody2D->drag = done ? m_drag : drag;
    }
    if (done) Finish();
}

void ScaleCollider::Finish() {
    m_sphereCollider = nullptr;
    m_rigidbody = nullptr;
    m_circleCollider = nullptr;
    m_rigidbody2D = nullptr;
    SetEnabled(false);
}

static const bool kRegistered = engine::RegisterComponent<ScaleCollider>("ScaleCollider", [](auto& t) {
    t.Field("m_scaleTime", &ScaleCollider::m_scaleTime)
        .Field("m_dragTime", &ScaleCollider::m_dragTime)
        .Field("m_curTime", &ScaleCollider::m_curTime)
        .Field("m_size", &ScaleCollider::m_size)
        .Field("m_drag", &ScaleCollider::m_drag);
});
