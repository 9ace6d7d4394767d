/*
 * Moves effects across the screen in two ways: along a curve to a target, or out to a random
 * point, then a pause, then away. Play turns the requested world positions into the parent's
 * space, picks a middle point and resets the progress; Update advances it frame by frame and calls
 * ReturnEffect at the end. The middle point is mirrored about the start when it falls outside the
 * view, so the view borders are refreshed before it is chosen. Clear puts the motion to rest, so a
 * pooled copy stands still until its next Play.
 */
#include "stage/EffectFly.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <string>

#include "engine/Time.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"
#include "stage/EffectManager.hpp"
#include "stage/Function.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Paths are written to localPosition, so points must be in the parent's space; without a parent,
// world and local are the same.
Vector3 ToParentSpace(const engine::Transform& t, Vector3 world) {
    engine::Transform* parent = t.parent();
    return parent ? parent->InverseTransformPoint(world) : world;
}

// Accepts a Vector3 or a Vector2. With neither at that index, the effect's present local position
// is used as it is, being in the parent's space already.
Vector3 WorldParam(const engine::Transform& t, const Parameters& p, size_t index) {
    if (const Vector3* v = ParamAt<Vector3>(p, index)) return ToParentSpace(t, *v);
    if (const Vector2* v = ParamAt<Vector2>(p, index)) return ToParentSpace(t, Vector3(*v));
    return t.localPosition;
}

// The borders are requested relative to the parent, the same space as the path points they are
// compared with.
void ViewOf(const engine::Transform& t, Vector2& left, Vector2& right) {
    if (auto* manager = EffectManager::IsInstance() ? EffectManager::Instance() : nullptr) {
        manager->GetInterfaceView(t.parent(), left, right);
        return;
    }
    // No manager to say where the view is: never mirror.
    const float big = std::numeric_limits<float>::max();
    left = {-big, -big};
    right = {big, big};
}

void SetUniformScale(engine::Transform& t, float s) {
    t.localScale = {s, s, s};
}

}  // namespace

namespace effectfly {

// Each axis is mirrored on its own, keeping the distance from the start. With start x 4, middle x
// 7 and a right border of 5, the new x is 2 * 4 - 7 = 1.
Vector3 KeepInView(Vector3 start, Vector3 middle, Vector2 left, Vector2 right) {
    if (middle.x < left.x || middle.x > right.x) middle.x = 2 * start.x - middle.x;
    if (middle.y < left.y || middle.y > right.y) middle.y = 2 * start.y - middle.y;
    return middle;
}

}  // namespace effectfly

// ---- Effect_BezierFly ----

void Effect_BezierFly::Initialize() {
    Effect::Initialize();
    RefreshBorders();
}

void Effect_BezierFly::RefreshBorders() {
    ViewOf(transform(), m_leftBorder, m_rightBorder);
}

float Effect_BezierFly::PathLength(Vector3 start, Vector3 middle, Vector3 target) {
    float sum = 0;
    for (float t = 0; t <= 1.0f; t += 0.01667f)
        sum += Vector3::Distance(start, Function::GetBezier(start, middle, target, t));
    return sum;
}

void Effect_BezierFly::Play(const Parameters& parameters) {
    Effect::Play(parameters);
    // Both points are read before localPosition is written below, since a missing parameter falls
    // back to the current position.
    m_startPosition = WorldParam(transform(), parameters, 0);
    m_targetPosition = WorldParam(transform(), parameters, 1);
    m_curMoveLength = m_moveLength = m_curTime = 0;
    transform().localPosition = m_startPosition;
    SetUniformScale(transform(), m_scaleCurve.Evaluate(0));

    // The view may have changed since the copy was made (another layer, a resized window).
    RefreshBorders();
    // The range gives the size of the sideways offset and a coin toss gives its direction, so a
    // range of 1 to 2 bends the path to either side.
    float side = RandomRange(m_middleDownPositionX.x, m_middleDownPositionX.y);
    if (std::bernoulli_distribution(0.5)(Random())) side = -side;
    const float up = RandomRange(m_middleDownPositionY.x, m_middleDownPositionY.y);
    m_middlePosition = {m_startPosition.x + side, m_startPosition.y + up, m_startPosition.z};
    m_middlePosition = effectfly::KeepInView(m_startPosition, m_middlePosition, m_leftBorder, m_rightBorder);

    m_moveLength = PathLength(m_startPosition, m_middlePosition, m_targetPosition);
    m_move = true;
}

void Effect_BezierFly::Update() {
    if (!m_move) return;
    const float dt = engine::Time::deltaTime();
    m_curTime += dt;
    // The speed curve is read at the elapsed seconds and scaled by the top speed: a curve value of
    // 0.5, a top speed of 10 and a frame of 0.02 s add 0.1.
    m_curMoveLength += m_speedCurve.Evaluate(m_curTime) * m_maxSpeed * dt;
    // A zero length counts as arrived, which avoids the division and ends the flight in its first
    // Update.
    const float ratio = m_moveLength > 0 ? m_curMoveLength / m_moveLength : 1.0f;
    // Clamping puts a last frame that overshoots, say at ratio 1.04, exactly on the target. The
    // scale curve below gets the unclamped ratio.
    transform().localPosition = Function::GetBezier(m_startPosition, m_middlePosition, m_targetPosition,
                                                    std::clamp(ratio, 0.0f, 1.0f));
    SetUniformScale(transform(), m_scaleCurve.Evaluate(ratio));
    if (ratio >= 1) EndBezierFly();
}

void Effect_BezierFly::Clear() {
    Effect::Clear();
    // An effect taken back in mid-flight would otherwise resume its old path when shown again.
    m_move = false;
}

void Effect_BezierFly::EndBezierFly() {
    // Motion is switched off first, so the flight is already over when ReturnEffect runs the end
    // callback.
    m_move = false;
    ReturnEffect();
}

// ---- Effect_Resource_ItemFly ----

namespace {

engine::SpritePtr ItemIcon(ItemType type) {
    switch (type) {
        case ItemType::Rotate:
            return engine::SpriteAtlas::LoadSprite("IconAtlas/item_rotate");
        case ItemType::Burst:
            return engine::SpriteAtlas::LoadSprite("IconAtlas/item_burst");
        case ItemType::Change:
            return engine::SpriteAtlas::LoadSprite("IconAtlas/item_change");
        case ItemType::NicknameChange:
            return engine::SpriteAtlas::LoadSprite("IconAtlas/item_nicknamechange");
    }
    // A type without an icon above gives null, which Play passes on to the image.
    return nullptr;
}

}  // namespace

void Effect_Resource_ItemFly::Play(const Parameters& parameters) {
    Effect_BezierFly::Play(parameters);
    // The base Play has used parameters 0 and 1 for start and target. Without parameter 2 the type
    // the effect already holds stays, and the icon is set from it either way.
    if (const ItemType* type = ParamAt<ItemType>(parameters, 2)) m_resourceType = *type;
    if (auto* image = m_resourceImage.Get()) image->SetSprite(ItemIcon(m_resourceType));
}

// ---- the spread kinds ----

void Effect_Resource_SpreadBase::Initialize() {
    Effect::Initialize();
    RefreshBorders();
}

void Effect_Resource_SpreadBase::RefreshBorders() {
    ViewOf(transform(), m_leftBorder, m_rightBorder);
}

// Parameters 0 and 1 are the start and target; parameter 2 is the least and greatest spread
// distance. Without it the distance is 0, so the middle point equals the start and the effect
// spreads nowhere.
void Effect_Resource_SpreadBase::Play(const Parameters& parameters) {
    Effect::Play(parameters);
    m_startPosition = WorldParam(transform(), parameters, 0);
    m_targetPosition = WorldParam(transform(), parameters, 1);
    Vector2 range{0, 0};
    if (const Vector2* r = ParamAt<Vector2>(parameters, 2)) range = *r;

    Vector2 direction;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Points are drawn in a square and those outside the unit circle are drawn again, for example
    // (0.9, 0.9) with length 1.27. Keeping the corners would favour diagonal directions.
    do {
        direction = {unit(Random()), unit(Random())};
    } while (direction.Length() > 1.0f);
    const float length = direction.Length();
    // Dividing by the length leaves pure direction: (0.3, 0.4) becomes (0.6, 0.8), and a distance
    // of 10 then gives an offset of (6, 8). A point almost at the centre has no usable direction,
    // so it goes right.
    direction = length > 1e-6f ? direction / length : Vector2{1, 0};
    const float distance = RandomRange(range.x, range.y);

    RefreshBorders();
    m_middlePosition = {m_startPosition.x + direction.x * distance,
                        m_startPosition.y + direction.y * distance, m_startPosition.z};
    m_middlePosition = effectfly::KeepInView(m_startPosition, m_middlePosition, m_leftBorder, m_rightBorder);
    transform().localPosition = m_startPosition;
    SetUniformScale(transform(), 1);
    // Steps run 0 spreading, 1 waiting, 2 leaving, 3 finished; -1 is the resting state set by
    // Clear.
    m_step = 0;
    m_curTime = 0;
}

Parameters Effect_Resource_SpreadBase::EndCallbackParameters() const {
    // The instance id tells the receiver of EndCallback which of several effects in flight has
    // ended.
    return {gameObject().GetInstanceID()};
}

void Effect_Resource_SpreadBase::Clear() {
    Effect::Clear();
    m_step = -1;
    // The bounce moves a separate transform, so its offset has to be zeroed here or the next use
    // could start displaced.
    if (auto* bounce = m_bounceTarget.Get()) bounce->localPosition = {};
}

void Effect_Resource_SpreadBase::Update() {
    if (m_step < 0 || m_step > 2) return;
    const float dt = engine::Time::deltaTime();
    m_curTime += dt;
    switch (m_step) {
        case 0: {
            // The curve maps time to progress k, and the step ends when k reaches 1, not after a
            // set time; the move curve must therefore reach 1. The bounce is read at k, which ties
            // its height to the distance covered.
            const float k = m_spreadMoveCurve.Evaluate(m_curTime);
            transform().localPosition =
                m_startPosition + (m_middlePosition - m_startPosition) * std::clamp(k, 0.0f, 1.0f);
            if (auto* bounce = m_bounceTarget.Get())
                bounce->localPosition = {0, m_spreadBounceCurve.Evaluate(k), 0};
            if (k >= 1) {
                m_step = 1;
                m_curTime = 0;
            }
            break;
        }
        case 1:
            // The clock was reset on entering this step, so the wait is counted from the end of
            // the spread. Even a wait of 0 takes one Update.
            if (m_curTime >= m_waitTime) {
                m_step = 2;
                m_curTime = 0;
            }
            break;
        case 2:
            // Leave has already returned the effect when it answers true, and Clear may have set
            // -1 by then. Step 3 is just as idle for the check at the top of Update.
            if (Leave(dt)) m_step = 3;
            break;
        default:
            break;
    }
}

// Shrinks in place, without using the target, and ends once the scale drops below 0.05. The curve
// is read from the start of the leaving step, so it has to begin above that and fall below it
// later.
bool Effect_Resource_Spread::Leave(float) {
    const float scale = m_scaleCurve.Evaluate(m_curTime);
    SetUniformScale(transform(), scale);
    if (scale >= 0.05f) return false;
    ReturnEffect();
    return true;
}

bool Effect_Resource_SpreadFly::Leave(float dt) {
    // Negative curve values count as standing still, so the effect cannot back away from its
    // target.
    const float step = std::max(0.0f, m_speedCurve.Evaluate(m_curTime) * dt);
    Vector3 position = transform().localPosition;
    const Vector3 toTarget = m_targetPosition - position;
    const float distance = toTarget.Length();
    // A step that would reach or pass the target lands on it, which also covers a distance of 0
    // before the division. Otherwise a step of 4 over a distance of 10 covers 0.4 of the way.
    position = step >= distance ? m_targetPosition : position + toTarget * (step / distance);
    transform().localPosition = position;
    if (Vector3::Distance(position, m_targetPosition) > 0.1f) return false;
    ReturnEffect();
    return true;
}

// ---- template registrations ----

namespace {

// A pointer to a base class's member has the base's type, so it is cast to a member of T to fit
// T's builder. This lets derived types share one list of settings.
template <class T>
void BezierFields(engine::ComponentTypeBuilder<T>& t) {
    EffectFields(t);
    t.template Field<float>("m_maxSpeed", static_cast<float T::*>(&Effect_BezierFly::m_maxSpeed));
    t.template Field<TweenCurve>("m_speedCurve",
                                 static_cast<TweenCurve T::*>(&Effect_BezierFly::m_speedCurve));
    t.template Field<TweenCurve>("m_scaleCurve",
                                 static_cast<TweenCurve T::*>(&Effect_BezierFly::m_scaleCurve));
    t.template Field<Vector2>("m_middleDownPositionX",
                              static_cast<Vector2 T::*>(&Effect_BezierFly::m_middleDownPositionX));
    t.template Field<Vector2>("m_middleDownPositionY",
                              static_cast<Vector2 T::*>(&Effect_BezierFly::m_middleDownPositionY));
}

template <class T>
void SpreadFields(engine::ComponentTypeBuilder<T>& t) {
    using Base = Effect_Resource_SpreadBase;
    EffectFields(t);
    t.template Field<engine::Ref<engine::Transform>>(
        "m_bounceTarget", static_cast<engine::Ref<engine::Transform> T::*>(&Base::m_bounceTarget));
    t.template Field<TweenCurve>("m_spreadBounceCurve",
                                 static_cast<TweenCurve T::*>(&Base::m_spreadBounceCurve));
    t.template Field<TweenCurve>("m_spreadMoveCurve", static_cast<TweenCurve T::*>(&Base::m_spreadMoveCurve));
    t.template Field<float>("m_waitTime", static_cast<float T::*>(&Base::m_waitTime));
}

// The initializer runs during static initialization and registers the four concrete types. The
// spread base gets no entry of its own; its settings come in through SpreadFields.
const bool kRegistered = [] {
    engine::RegisterComponent<Effect_BezierFly>("Effect_BezierFly", [](auto& t) { BezierFields(t); });
    engine::RegisterComponent<Effect_Resource_ItemFly>("Effect_Resource_ItemFly", [](auto& t) {
        BezierFields(t);
        t.Field("m_resourceImage", &Effect_Resource_ItemFly::m_resourceImage)
            .Field("m_resourceType", &Effect_Resource_ItemFly::m_resourceType);
    });
    engine::RegisterComponent<Effect_Resource_Spread>("Effect_Resource_Spread", [](auto& t) {
        SpreadFields(t);
        t.Field("m_scaleCurve", &Effect_Resource_Spread::m_scaleCurve);
    });
    engine::RegisterComponent<Effect_Resource_SpreadFly>("Effect_Resource_SpreadFly", [](auto& t) {
        SpreadFields(t);
        t.Field("m_speedCurve", &Effect_Resource_SpreadFly::m_speedCurve);
    });
    return true;
}();

}  // namespace
