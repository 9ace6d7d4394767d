// ScaleCollider: grows a freshly merged fruit's collider from nothing while its body is heavily
// damped, so the new fruit pushes its neighbours aside instead of launching them.
//
// Active() takes the live collider and body on this object (the sphere and 3D body first, else the
// circle and 2D body), remembers their final radius and drag, and starts at radius 0 and drag 20.
// Each frame of game time the radius follows m_scaleTime and the drag m_dragTime linearly; once both
// times have passed the final values are set exactly and the component switches itself off. The two
// times are template settings and must be positive. A body replaced during the growth (the fruit
// changed between 3D and 2D) ends it: the new body already has its full size and drag. Created
// fruits start with the component off, whatever the template says.
#pragma once

#include "engine/Object.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/physics3d/Rigidbody.hpp"

class ScaleCollider : public engine::Component {
public:
    static constexpr float kStartDrag = 20.0f;

    float m_scaleTime = 0.25f;  // template setting, seconds
    float m_dragTime = 0.5f;    // template setting, seconds
    float m_curTime = 0;
    float m_size = 0;
    float m_drag = 0;
    engine::Ref<engine::SphereCollider> m_sphereCollider;
    engine::Ref<engine::Rigidbody> m_rigidbody;
    engine::Ref<engine::CircleCollider2D> m_circleCollider;
    engine::Ref<engine::Rigidbody2D> m_rigidbody2D;

    void Active();
    void Awake() override;
    void Update() override;

private:
    void Finish();
};
