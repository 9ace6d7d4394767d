// The resource fly-ins: icons that travel from where a reward was received to the status bar.
//
// Effect_BezierFly follows a quadratic Bezier from start to target through a random middle point,
// paced by m_speedCurve × m_maxSpeed and scaled by m_scaleCurve along the way; it returns itself on
// arrival. Effect_Resource_ItemFly is the same flight showing an item's icon. Effect_Resource_Spread
// bursts out to a random point around start (bouncing its m_bounceTarget child), rests m_waitTime,
// then shrinks away; Effect_Resource_SpreadFly bursts out and rests the same way, then flies straight
// to target and returns itself within 0.1 of it.
//
// Rules:
// - Play takes start and target as world positions and turns them into the local space of the
//   effect's parent once; the motion, the distances of the template settings and the middle point
//   are in that space (the interface effect layer's units, see EffectManager).
// - The middle point is mirrored about start to stay inside the interface view.
// - Motion runs on game time in Update, only while the effect is playing.
// - EndCallbackParameters of the two spread kinds: {the effect object's instance id} (int32_t), the
//   key of the coins the effect carries.
#pragma once

#include <cstdint>

#include "app/base/GameTypes.hpp"
#include "engine/Math.hpp"
#include "engine/Tween.hpp"
#include "stage/Effect.hpp"

namespace engine::ui {
class Image;
}

class Effect_BezierFly : public Effect {
public:
    float m_maxSpeed = 1;
    TweenCurve m_speedCurve = TweenCurve::Linear(0, 1, 1, 1);  // over seconds
    TweenCurve m_scaleCurve = TweenCurve::Linear(0, 1, 1, 1);  // over the path ratio 0..1
    engine::Vector2 m_middleDownPositionX{0, 0};               // min, max sideways offset
    engine::Vector2 m_middleDownPositionY{0, 0};               // min, max vertical offset

    // Run-time state.
    bool m_move = false;
    float m_curTime = 0;
    float m_curMoveLength = 0;
    float m_moveLength = 0;
    engine::Vector3 m_startPosition, m_targetPosition, m_middlePosition;
    engine::Vector2 m_leftBorder, m_rightBorder;

    void Initialize() override;
    // parameters: [0] start, [1] target (engine::Vector3, world).
    void Play(const Parameters& parameters = {}) override;
    void EndBezierFly();
    void Update() override;
    void Clear() override;

    // The pacing divisor: the sum, over t = 0, 0.01667, ... ≤ 1, of the distances from start to the
    // curve's point at t.
    static float PathLength(engine::Vector3 start, engine::Vector3 middle, engine::Vector3 target);

protected:
    void RefreshBorders();
};

class Effect_Resource_ItemFly : public Effect_BezierFly {
public:
    engine::Ref<engine::ui::Image> m_resourceImage;
    ItemType m_resourceType = ItemType::Rotate;

    // parameters: [0] start, [1] target, [2] the ItemType shown.
    void Play(const Parameters& parameters = {}) override;
};

// What both spread kinds share: the burst out and the rest.
class Effect_Resource_SpreadBase : public Effect {
public:
    engine::Ref<engine::Transform> m_bounceTarget;
    TweenCurve m_spreadBounceCurve;                       // height of the bounce over the spread ratio
    TweenCurve m_spreadMoveCurve = TweenCurve::Linear();  // spread ratio over seconds
    float m_waitTime = 0;

    // Run-time state; m_step is -1 while idle.
    int32_t m_step = -1;
    float m_curTime = 0;
    engine::Vector3 m_startPosition, m_middlePosition, m_targetPosition;
    engine::Vector2 m_leftBorder, m_rightBorder;

    void Initialize() override;
    // parameters: [0] start, [1] target (engine::Vector3, world), [2] range (engine::Vector2: the
    // smallest and largest distance of the burst), [3] the coins carried (not used by the effect).
    void Play(const Parameters& parameters = {}) override;
    Parameters EndCallbackParameters() const override;
    void Update() override;
    void Clear() override;

protected:
    // The leave after the rest (m_step 2); answers true once the effect has returned itself.
    virtual bool Leave(float dt) = 0;
    void RefreshBorders();
};

class Effect_Resource_Spread : public Effect_Resource_SpreadBase {
public:
    TweenCurve m_scaleCurve = TweenCurve::Linear(0, 1, 0.3f, 0);  // uniform scale over seconds of the leave

protected:
    bool Leave(float dt) override;
};

class Effect_Resource_SpreadFly : public Effect_Resource_SpreadBase {
public:
    TweenCurve m_speedCurve = TweenCurve::Linear(0, 1, 1, 1);  // units per second over seconds of the leave

protected:
    bool Leave(float dt) override;
};

namespace effectfly {
// `middle` mirrored about `start` on each axis where it lies outside [left, right].
engine::Vector3 KeepInView(engine::Vector3 start, engine::Vector3 middle, engine::Vector2 left,
                           engine::Vector2 right);
}  // namespace effectfly
