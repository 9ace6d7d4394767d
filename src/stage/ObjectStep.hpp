// ObjectStep: one fruit, in the hand, in the preview slot or in the container.
//
// A fruit is made from its skin's template for its size (SkinManager::Generate). The template carries
// two body settings on an inactive child, a 3D one (Rigidbody + SphereCollider) and a 2D one
// (Rigidbody2D + CircleCollider2D); they are never simulated, only copied. The live body is added at
// run time by SetRigidbody and is of one kind at a time: 3D normally, 2D while the container is being
// rotated. Changing kind keeps the linear velocity and the spin about z.
//
// Rules:
// - A fruit in the hand or preview slot has no live body or collider; EnableMerge and IsDrop are
//   false. Drop gives it a 3D body and lets it merge.
// - Every live body is heavier than its template by the size index (0 to 10).
// - IsDrop (landed) is set by the first contact with another fruit, or by a contact with anything
//   while the fruit's centre is below y = 0. Before landing, every contact shows the Amazed face.
// - Two touching fruits of the same size that may both merge become one of the next size at their
//   midpoint (two watermelons vanish instead). Whichever fruit hears the contact first merges; the
//   merge clears EnableMerge on both, so the other report does nothing. Both old fruits are hidden at
//   once and destroyed at the end of the frame.
// - Each frame the fruit is held in the plane z = 0 and may only turn about z.
#pragma once

#include <cstdint>

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/Tween.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/FaceController.hpp"
#include "stage/ScaleCollider.hpp"

class ObjectStep : public engine::Component {
public:
    static constexpr float kMergeDrag = 3.0f;
    static constexpr float kMergeDragTime = 3.0f;
    static constexpr int32_t kWatermelonPairPoints = 100;

    // Template settings.
    ::StepType m_stepType = ::StepType::Step_0001;
    engine::Ref<engine::SpriteRenderer> m_bodyRenderer;
    engine::Ref<engine::SpriteRenderer> m_faceRenderer;
    engine::Vector2 m_border;  // x: leftmost, y: rightmost x of the circle, measured on the template
    engine::Ref<::ScaleCollider> m_scaleCollider;
    engine::Ref<engine::Rigidbody> m_rigidbody3D;
    engine::Ref<engine::Rigidbody2D> m_rigidbody2D;
    engine::Ref<Tween> m_endTween;
    engine::Ref<::FaceController> m_faceController;

    // Run-time state.
    bool m_isSimulated = false;
    bool m_isRigidbody3D = true;
    engine::Ref<engine::Rigidbody> m_curRigidbody3D;
    engine::Ref<engine::SphereCollider> m_curCollider3D;
    engine::Ref<engine::Rigidbody2D> m_curRIgidbody2D;
    engine::Ref<engine::CircleCollider2D> m_curCollider2D;
    int m_faceSortingOrder = 0;
    int m_bodySortingOrder = 0;

    bool EnableMerge = false;
    bool IsDrop = false;

    ::StepType StepType() const { return m_stepType; }
    engine::Vector2 Border() const { return m_border; }
    ::FaceController* FaceController() const { return m_faceController.Get(); }
    // y - x of the border: the fruit's width.
    float Width() const { return m_border.y - m_border.x; }

    // Releases the fruit into the container with `velocity` (world units per second).
    void Drop(engine::Vector3 velocity);
    // Freezes the fruit for the end of the game: bodies stop, colliders stay, sad face, end animation.
    void End(TweenPlayType tweenPlayType);
    void AddSortingOrder(int add);
    void ResetSortingOrder();
    // Authoring: copies the template sphere's centre and radius onto the template circle and measures
    // m_border from the circle. Not used at run time.
    void SetColliderBound();
    // Replaces the live body by one of the given kind, carrying the velocity over.
    void SetRigidbody(bool is3D);
    void SetSimulated(bool rigidbodyActive, bool colliderActive);
    engine::Vector2 GetVelocity() const;
    void ActiveScaleCollider();
    // Drag 3 for the next 3 seconds of game time, then the template's drag again.
    void ActiveDrag();
    // Slows the live body to at most `maxSpeed` (world units per second), keeping its direction.
    void LimitSpeed(float maxSpeed);

    // The merge of `first` and `second` (same size, both allowed to merge).
    static void Merge(ObjectStep& first, ObjectStep& second);
    // Merges since the program started (for the autoplay statistics).
    static uint64_t MergeCount() { return s_mergeCount; }

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;

private:
    void OnContact(engine::GameObject* other);
    static inline uint64_t s_mergeCount = 0;
    void SetLiveDrag(float drag);
    engine::Routine ResetDragAfter(float seconds);
    engine::RoutineHandle m_dragRoutine;
};
