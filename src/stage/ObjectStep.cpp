/*
 * Carries a fruit from release through contact to merge, with physics of either kind. SetRigidbody
 * is where the live body references are filled, and the velocity, drag and simulation methods act
 * on whichever of them is set, doing nothing when the fruit has no body. Both collision callbacks
 * feed OnContact, which decides whether the fruit has landed and calls Merge when the pair
 * matches. Merge then takes the replacement through body, drag, collider growth and simulation, in
 * that order, because each step works on what the one before it left.
 */
#include "stage/ObjectStep.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "content/SkinManager.hpp"
#include "content/SoundManager.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"

namespace {

// Largest x or y quaternion part still taken as rounding noise. A pure turn about z has both at 0.
constexpr float kPlaneEpsilon = 1e-6f;

// Sums 1 to n for the size index of the fruit just made: index 3 gives 3 * 4 / 2 = 6, and the
// watermelon at index 10 gives 55.
int32_t PointsFor(::StepType created) {
    const int32_t n = static_cast<int32_t>(created);
    return n * (n + 1) / 2;
}

}  // namespace

void ObjectStep::Awake() {
    // Looked up only when the template left the reference empty, so a template's own choice wins.
    if (!m_faceController) m_faceController = GetComponent<::FaceController>();
    if (!m_scaleCollider) m_scaleCollider = GetComponent<::ScaleCollider>();
    if (m_faceController) {
        // The renderer has to be in place before Initialize and SetFace, which work on the
        // controller's face.
        if (!m_faceController->m_faceRenderer) m_faceController->m_faceRenderer = m_faceRenderer;
        m_faceController->Initialize(m_stepType);
        m_faceController->SetFace(::FaceType::Idle);
    }
    // Remembered as the base that ResetSortingOrder goes back to; 0 stands in when there is no
    // renderer.
    m_bodySortingOrder = m_bodyRenderer ? m_bodyRenderer->sortingOrder : 0;
    m_faceSortingOrder = m_faceRenderer ? m_faceRenderer->sortingOrder : 0;
}

void ObjectStep::Update() {
    // Only write when something is off: a rewritten pose would read as a teleport and wake the body.
    engine::Transform& t = transform();
    if (t.localPosition.z != 0) t.localPosition.z = 0;
    const engine::Quaternion q = t.localRotation;
    if (std::fabs(q.x) > kPlaneEpsilon || std::fabs(q.y) > kPlaneEpsilon)
        t.localRotation = engine::Quaternion::AngleZ(q.eulerAngles().z);
}

// ---- bodies ----

void ObjectStep::SetRigidbody(bool is3D) {
    m_isRigidbody3D = is3D;
    engine::Vector2 velocity{};
    float spin = 0;  // degrees per second about z
    if (m_curRigidbody3D) {
        // Read before the body is destroyed. The conversion drops z, since fruits move only in the
        // plane.
        velocity = engine::Vector2(m_curRigidbody3D->velocity());
        spin = m_curRigidbody3D->angularVelocity().z;
        // Removed at once rather than at the end of the frame, because a new body is added to the
        // same object further down.
        engine::DestroyImmediate(m_curRigidbody3D.Get());
    }
    if (m_curCollider3D) engine::DestroyImmediate(m_curCollider3D.Get());
    m_curRigidbody3D = nullptr;
    m_curCollider3D = nullptr;
    if (m_curRIgidbody2D) {
        velocity = m_curRIgidbody2D->velocity();
        spin = m_curRIgidbody2D->angularVelocity();
        engine::DestroyImmediate(m_curRIgidbody2D.Get());
    }
    if (m_curCollider2D) engine::DestroyImmediate(m_curCollider2D.Get());
    m_curRIgidbody2D = nullptr;
    m_curCollider2D = nullptr;

    // A fruit of size index 4 whose template mass is 1 gets a live mass of 5. The addition follows
    // CopySettingsFrom, which would otherwise overwrite it.
    const float extraMass = static_cast<float>(static_cast<int32_t>(m_stepType));
    engine::GameObject& go = gameObject();
    if (is3D) {
        auto* body = go.AddComponent<engine::Rigidbody>();
        if (m_rigidbody3D) body->CopySettingsFrom(*m_rigidbody3D);
        body->mass += extraMass;
        body->SetVelocity({velocity.x, velocity.y, 0});
        body->SetAngularVelocity({0, 0, spin});
        auto* collider = go.AddComponent<engine::SphereCollider>();
        if (m_rigidbody3D)
            if (auto* source = m_rigidbody3D->GetComponent<engine::SphereCollider>())
                collider->CopySettingsFrom(*source);
        m_curRigidbody3D = body;
        m_curCollider3D = collider;
    } else {
        auto* body = go.AddComponent<engine::Rigidbody2D>();
        if (m_rigidbody2D) body->CopySettingsFrom(*m_rigidbody2D);
        body->mass += extraMass;
        body->SetVelocity(velocity);
        body->SetAngularVelocity(spin);
        auto* collider = go.AddComponent<engine::CircleCollider2D>();
        if (m_rigidbody2D)
            if (auto* source = m_rigidbody2D->GetComponent<engine::CircleCollider2D>())
                collider->CopySettingsFrom(*source);
        m_curRIgidbody2D = body;
        m_curCollider2D = collider;
    }
    // New components know nothing of the fruit's state, so the remembered flag is applied to body
    // and collider alike.
    SetSimulated(m_isSimulated, m_isSimulated);
}

// Only the body flag is remembered, and the next SetRigidbody reads it back. The 3D body is
// stopped by making it kinematic, the 2D one by taking it out of the simulation.
void ObjectStep::SetSimulated(bool rigidbodyActive, bool colliderActive) {
    m_isSimulated = rigidbodyActive;
    if (m_curRigidbody3D) m_curRigidbody3D->isKinematic = !rigidbodyActive;
    if (m_curCollider3D) m_curCollider3D->SetEnabled(colliderActive);
    if (m_curRIgidbody2D) m_curRIgidbody2D->simulated = rigidbodyActive;
    if (m_curCollider2D) m_curCollider2D->SetEnabled(colliderActive);
}

engine::Vector2 ObjectStep::GetVelocity() const {
    if (m_curRigidbody3D) return engine::Vector2(m_curRigidbody3D->velocity());
    if (m_curRIgidbody2D) return m_curRIgidbody2D->velocity();
    return {};
}

// Scales the whole vector by maxSpeed / speed: (3, -4) has speed 5, so a limit of 2 multiplies by
// 0.4 and gives (1.2, -1.6). The comparison also keeps a resting body, whose speed is 0, away from
// the division as long as maxSpeed is not negative.
void ObjectStep::LimitSpeed(float maxSpeed) {
    if (m_curRigidbody3D) {
        const engine::Vector3 v = m_curRigidbody3D->velocity();
        const float speed = v.Length();
        if (speed > maxSpeed) m_curRigidbody3D->SetVelocity(v * (maxSpeed / speed));
    } else if (m_curRIgidbody2D) {
        const engine::Vector2 v = m_curRIgidbody2D->velocity();
        const float speed = v.Length();
        if (speed > maxSpeed) m_curRIgidbody2D->SetVelocity(v * (maxSpeed / speed));
    }
}

void ObjectStep::SetLiveDrag(float drag) {
    if (m_curRigidbody3D) m_curRigidbody3D->drag = drag;
    if (m_curRIgidbody2D) m_curRIgidbody2D->drag = drag;
}

void ObjectStep::ActiveDrag() {
    SetLiveDrag(kMergeDrag);
    // An earlier countdown still running would restore the template's drag too soon for this call.
    m_dragRoutine.Stop();
    m_dragRoutine = StartRoutine(ResetDragAfter(kMergeDragTime));
}

// The references are read after the wait, so a body exchanged in the meantime is the one that gets
// its template's drag.
engine::Routine ObjectStep::ResetDragAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (m_curRigidbody3D && m_rigidbody3D) m_curRigidbody3D->drag = m_rigidbody3D->drag;
    if (m_curRIgidbody2D && m_rigidbody2D) m_curRIgidbody2D->drag = m_rigidbody2D->drag;
}

void ObjectStep::ActiveScaleCollider() {
    if (m_scaleCollider) m_scaleCollider->Active();
}

// ---- play ----

void ObjectStep::Drop(engine::Vector3 velocity) {
    EnableMerge = true;
    if (Stage* stage = Stage::Instance()) transform().SetParent(&stage->transform(), true);
    // Set before SetRigidbody, which ends by applying this flag; otherwise the new body would
    // start frozen.
    m_isSimulated = true;
    SetRigidbody(true);
    // Set after the body exists, replacing the velocity SetRigidbody carried over. Only one of the
    // two references is filled.
    if (m_curRigidbody3D) m_curRigidbody3D->SetVelocity(velocity);
    if (m_curRIgidbody2D) m_curRIgidbody2D->SetVelocity(engine::Vector2(velocity));
    StageLinks::CallAddDropList(*this);
    if (auto* generate = StageController_Generate::Instance()) generate->AddGenerateCount();
}

void ObjectStep::End(TweenPlayType tweenPlayType) {
    SetSimulated(false, true);
    if (m_faceController) m_faceController->SetFace(::FaceType::Sad);
    if (m_endTween) {
        m_endTween->SetTweenType(tweenPlayType);
        m_endTween->Play();
    }
}

// Shifts body and face by the same amount, which keeps their order relative to each other. Calls
// add up until ResetSortingOrder.
void ObjectStep::AddSortingOrder(int add) {
    if (m_bodyRenderer) m_bodyRenderer->sortingOrder += add;
    if (m_faceRenderer) m_faceRenderer->sortingOrder += add;
}

void ObjectStep::ResetSortingOrder() {
    if (m_bodyRenderer) m_bodyRenderer->sortingOrder = m_bodySortingOrder;
    if (m_faceRenderer) m_faceRenderer->sortingOrder = m_faceSortingOrder;
}

void ObjectStep::SetColliderBound() {
    if (!m_rigidbody3D || !m_rigidbody2D) return;
    auto* sphere = m_rigidbody3D->GetComponent<engine::SphereCollider>();
    auto* circle = m_rigidbody2D->GetComponent<engine::CircleCollider2D>();
    if (!sphere || !circle) return;
    circle->offset = {sphere->center.x, sphere->center.y};
    circle->radius = sphere->radius;
    // Taken after the circle has its new offset and radius, so the border reflects both.
    const engine::Bounds b = circle->bounds();
    m_border = {b.min().x, b.max().x};
}

// ---- contacts and the merge ----

void ObjectStep::OnCollisionEnter(const engine::Collision& collision) {
    OnContact(collision.gameObject.Get());
}

void ObjectStep::OnCollisionEnter2D(const engine::Collision2D& collision) {
    OnContact(collision.gameObject.Get());
}

// Handles the contact from this fruit's side only; the other fruit marks its own landing when it
// gets its own report. The face changes before IsDrop is set, so the landing contact itself still
// shows Amazed.
void ObjectStep::OnContact(engine::GameObject* other) {
    if (!IsDrop && m_faceController) m_faceController->SetFace(::FaceType::Amazed);
    ObjectStep* otherStep = other ? other->GetComponentInParent<ObjectStep>() : nullptr;
    if (otherStep && otherStep != this) {
        IsDrop = true;
        if (otherStep->m_stepType == m_stepType && EnableMerge && otherStep->EnableMerge)
            Merge(*this, *otherStep);
    } else if (transform().position().y < 0) {
        IsDrop = true;
    }
}

// Works on either kind of body and leaves both old fruits inactive. Positions, parent and body
// kind are read first, while the pair is still active.
void ObjectStep::Merge(ObjectStep& first, ObjectStep& second) {
    ++s_mergeCount;
    const ::StepType size = first.m_stepType;
    // Cleared before anything else happens, so no later contact report can use either fruit again.
    first.EnableMerge = false;
    second.EnableMerge = false;
    const engine::Vector3 posA = first.transform().position();
    const engine::Vector3 posB = second.transform().position();
    const engine::Vector3 middle = (posA + posB) * 0.5f;
    const bool is3D = first.m_isRigidbody3D;
    engine::Transform* parent = first.transform().parent();
    first.gameObject().SetActive(false);
    second.gameObject().SetActive(false);

    StageLinks::CallPlayEffect(EffectType::Pop, posA, {first.Width()});
    StageLinks::CallPlayEffect(EffectType::Pop, posB, {second.Width()});
    StageLinks::CallRemoveDropList(first);
    StageLinks::CallRemoveDropList(second);

    StageController_Score* score = StageController_Score::Instance();
    UserDataManager* users = FindManager<UserDataManager>();
    if (size < ::StepType::Step_1024) {
        // Sizes are consecutive, so the next one is the index plus 1. The surrounding check keeps
        // this from running past the watermelon.
        const auto created = static_cast<::StepType>(static_cast<int32_t>(size) + 1);
        SkinManager* skins = FindManager<SkinManager>();
        ObjectStep* merged = skins ? skins->Generate(created) : nullptr;
        if (merged) {
            // Kept beside the old fruits, so it belongs to the same stage and goes with it.
            if (parent) merged->transform().SetParent(parent, true);
            merged->transform().SetPosition(middle);
            // Takes the body kind of the old pair, so a merge while the container is turning
            // yields a 2D fruit like its neighbours.
            merged->SetRigidbody(is3D);
            // Must come before ActiveScaleCollider, which remembers the current drag as its final
            // value. The drag thus starts at 20, eases to 3, and returns to the template's value
            // when the 3 seconds are over.
            merged->ActiveDrag();
            merged->ActiveScaleCollider();
            StageLinks::CallAddDropList(*merged);
            merged->EnableMerge = true;
            // Comes last, so the body starts moving only once its position, drag and starting
            // radius are set.
            merged->SetSimulated(true, true);
        } else {
            spdlog::error("merge: no fruit of size {} could be made", engine::EnumName(created));
        }
        // Points depend on the size created and are added whether or not the new fruit could be
        // built.
        if (score) score->AddScore(PointsFor(created));
        if (created == ::StepType::Step_1024) {
            if (score) score->AddWatermelonCount(1);
            StageLinks::CallPlayEffect(EffectType::WatermelonCreate, posA);
            if (users) users->SetCumulativeWatermelonCount(users->GetCumulativeWatermelonCount() + 1);
        }
    } else {
        if (score) score->AddScore(kWatermelonPairPoints);
        StageLinks::CallPlayEffect(EffectType::WatermelonPop, middle);
    }
    // Deferred destruction matters here: OnContact of the first fruit is still on the call stack,
    // and both references are used until this point.
    engine::Destroy(&first.gameObject());
    engine::Destroy(&second.gameObject());
    if (SoundManager* sound = FindManager<SoundManager>()) sound->ActiveMergeSound();
    // Without user data the phone vibrates, as if the setting were on.
    if (!users || users->GetHaptic()) StageLinks::CallVibrate();
    // Requested at the end, when the score, the drop list and the watermelon count already include
    // this merge.
    StageLinks::CallSave(false);
}

// Runs during static initialisation and makes these fields known by name. The live bodies,
// EnableMerge and IsDrop are left out because they are set only in play.
static const bool kRegistered = engine::RegisterComponent<ObjectStep>("ObjectStep", [](auto& t) {
    t.Field("m_stepType", &ObjectStep::m_stepType)
        .Field("m_bodyRenderer", &ObjectStep::m_bodyRenderer)
        .Field("m_faceRenderer", &ObjectStep::m_faceRenderer)
        .Field("m_border", &ObjectStep::m_border)
        .Field("m_scaleCollider", &ObjectStep::m_scaleCollider)
        .Field("m_rigidbody3D", &ObjectStep::m_rigidbody3D)
        .Field("m_rigidbody2D", &ObjectStep::m_rigidbody2D)
        .Field("m_endTween", &ObjectStep::m_endTween)
        .Field("m_faceController", &ObjectStep::m_faceController)
        .Field("m_isSimulated", &ObjectStep::m_isSimulated)
        .Field("m_isRigidbody3D", &ObjectStep::m_isRigidbody3D);
});
