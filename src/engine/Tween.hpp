// Tween: animates one property of its object over time along a curve, once, back and forth or in a
// loop. The kinds: TweenRotation (local Euler angles), TweenScale (local scale), TweenUIImageColor
// (an interface graphic's colour), TweenUIPosition (a RectTransform's anchored position) and
// TweenUISize (a RectTransform's size).
//
// A run lasts playTime seconds of game time; its progress t (0..1, or 1..0 when reverse) goes
// through animationCurve and the curve's value goes to Process. startDelay waits before the first
// run, playDelay between runs. At the end of a run: Once stops (and calls the callback), PingPong
// turns round, Loop starts the run again in the same direction.
//
// Rules:
// - A tween only advances while it is switched on (enabled). On creation it switches itself on and
//   plays when playAwake is set, otherwise it switches itself off, unless it was told to play or stop
//   before it was created (an object still inactive then keeps that order).
// - Play and PlayReverse on a running tween only set the direction; they never restart it.
// - Only the colour kind clamps the curve's value to 0..1; the others follow the curve beyond
//   (overshoot).
// - Off, a tween costs nothing per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Template.hpp"

namespace engine::ui {
class Graphic;
class RectTransform;
}  // namespace engine::ui

// One key of a TweenCurve: slopes are value per unit of time on each side of the key.
struct TweenKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    constexpr bool operator==(const TweenKey&) const = default;
};

// A curve of cubic Hermite segments between keys, held flat before the first key and after the last.
// JSON: "linear" or "easeInOut" (0..1 over 0..1), or an array of keys, each [time, value],
// [time, value, inTangent, outTangent] or {"time", "value", "inTangent", "outTangent"}; a key given
// without tangents gets the slopes of straight lines to its neighbours.
class TweenCurve {
public:
    std::vector<TweenKey> keys;  // by time

    TweenCurve() = default;
    explicit TweenCurve(std::vector<TweenKey> sortedKeys) : keys(std::move(sortedKeys)) {}
    static TweenCurve Linear(float timeStart = 0, float valueStart = 0, float timeEnd = 1,
                             float valueEnd = 1);
    static TweenCurve EaseInOut(float timeStart = 0, float valueStart = 0, float timeEnd = 1,
                                float valueEnd = 1);

    // No keys: 0. A time that is not a number: the first key's value.
    float Evaluate(float time) const;
};

void from_json(const nlohmann::json& j, TweenCurve& curve);
void to_json(nlohmann::json& j, const TweenCurve& curve);

enum class TweenPlayType : int32_t { Once = 0, PingPong = 1, Loop = 2 };

VDD_ENUM_NAMES(TweenPlayType, {{"Once", TweenPlayType::Once},
                               {"PingPong", TweenPlayType::PingPong},
                               {"Loop", TweenPlayType::Loop}});

class Tween : public engine::Component {
public:
    bool playAwake = false;
    float startDelay = 0;
    float playTime = 1;
    float playDelay = 0;
    TweenPlayType tweenPlayType = TweenPlayType::Once;
    TweenCurve animationCurve = TweenCurve::Linear();
    bool reverse = false;
    float curTime = 0;
    float waitTime = 0;
    std::function<void()> callback;  // called by Stop

    // Forward from the start, after startDelay; the start value (Process(0)) shows at once.
    void Play();
    // Backward from the end, after startDelay; nothing changes until the first frame runs.
    void PlayReverse();
    // Switches off, then calls the callback.
    void Stop();
    void SetTweenType(TweenPlayType type) { tweenPlayType = type; }
    void SetCallback(std::function<void()> action) { callback = std::move(action); }
    void SetPlayTime(float time) { playTime = time; }
    // Applies the curve's value for progress `ratio` (0: the start pose of the curve).
    void ProcessAnimationCurve(float ratio);
    virtual void Process(float ratio) {}

    bool IsPlaying() const { return enabled() && m_created; }

    void Awake() final;
    void Update() final;

protected:
    // The kinds' part of creation; runs before the tween decides whether to play.
    virtual void OnCreate() {}

private:
    bool m_created = false;
    bool m_toldBeforeCreation = false;
};

class TweenRotation : public Tween {
public:
    engine::Vector3 startEulerAngle;
    engine::Vector3 endEulerAngle;

    void Process(float ratio) override;
};

class TweenScale : public Tween {
public:
    engine::Vector3 startScale{1, 1, 1};
    engine::Vector3 endScale{1, 1, 1};

    void Process(float ratio) override;
};

class TweenUIImageColor : public Tween {
public:
    engine::Color m_startColor = engine::Color::white();
    engine::Color m_endColor = engine::Color::white();
    engine::Ref<engine::ui::Graphic> m_targetImage;  // none: the graphic on this object

    void Process(float ratio) override;

protected:
    void OnCreate() override;
};

class TweenUIPosition : public Tween {
public:
    engine::Vector3 startPosition;
    engine::Vector3 endPosition;
    bool m_initialize = false;
    engine::Ref<engine::ui::RectTransform> m_rectTransform;

    void Process(float ratio) override;

protected:
    void OnCreate() override { Initialize(); }

private:
    void Initialize();
};

class TweenUISize : public Tween {
public:
    bool local = false;  // the sizes are offsets from the rectangle's size when the tween is created
    engine::Vector2 m_startSize;
    engine::Vector2 m_endSize;
    bool m_initialize = false;
    engine::Ref<engine::ui::RectTransform> m_rect;

    void Process(float ratio) override;

protected:
    void OnCreate() override { Initialize(); }

private:
    void Initialize();
};
