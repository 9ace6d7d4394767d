/*
 * Drives a property of an object (rotation, scale, colour, position or size) along a keyed curve
 * as frames pass. Update moves curTime by the frame's scaled time, turns it into a ratio, sends
 * that through TweenCurve::Evaluate and hands the result to the kind's Process, which writes the
 * property. Play, PlayReverse and Stop switch the component on or off and set where a run starts;
 * two private flags let an order given before Awake win over playAwake. Evaluate relies on keys
 * being in time order, which the JSON reader ensures by sorting.
 */
#include "engine/Tween.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/Time.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

using engine::Vector2;
using engine::Vector3;

// ---- curve ----

TweenCurve TweenCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float span = timeEnd - timeStart;
    // Two keys at the same time would divide by zero, so the slope is then 0.
    const float slope = span != 0 ? (valueEnd - valueStart) / span : 0;
    return TweenCurve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

// Zero slopes at both ends make the value start and settle gently: with the default keys, time
// 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625 instead of 0.25.
TweenCurve TweenCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return TweenCurve({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
}

float TweenCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (std::isnan(time) || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key strictly after time. The two range checks above guarantee that it exists
    // and has a key before it. Where two keys share a time, the later one starts the segment: keys
    // at 0, 0.5, 0.5 and 1 asked for 0.5 give the second 0.5 key's value, so a curve can jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const TweenKey& k) { return t < k.time; });
    const TweenKey& k1 = *next;
    const TweenKey& k0 = *(next - 1);
    const float span = k1.time - k0.time;
    if (span <= 0) return k1.value;
    const float s = (time - k0.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, but s runs 0 to 1 over the segment, so they are scaled
    // by its length: a slope of 0.5 over a span of 2 becomes 1.
    const float m0 = k0.outTangent * span, m1 = k1.inTangent * span;
    return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * k1.value +
           (s3 - s2) * m1;
}

// Throws on malformed input. The curve is assigned only once everything has been read, so a
// failure leaves the old one in place.
void from_json(const nlohmann::json& j, TweenCurve& curve) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "linear")
            curve = TweenCurve::Linear();
        else if (name == "easeInOut")
            curve = TweenCurve::EaseInOut();
        else
            throw std::invalid_argument("unknown curve '" + name + "' (linear, easeInOut or a list of keys)");
        return;
    }
    if (!j.is_array()) throw std::invalid_argument("a curve is a list of keys");
    struct Parsed {
        TweenKey key;
        // Needed because a slope of 0 is a valid choice and can't stand for "not given".
        bool tangents = false;
    };
    std::vector<Parsed> parsed;
    for (const auto& k : j) {
        Parsed p;
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            p.key.time = k.at(0).get<float>();
            p.key.value = k.at(1).get<float>();
            if (k.size() == 4) {
                p.key.inTangent = k.at(2).get<float>();
                p.key.outTangent = k.at(3).get<float>();
                p.tangents = true;
            }
        } else if (k.is_object()) {
            p.key.time = k.at("time").get<float>();
            p.key.value = k.at("value").get<float>();
            // One tangent is enough to count as given; the other then stays 0 and is not worked
            // out from the neighbours.
            p.tangents = k.contains("inTangent") || k.contains("outTangent");
            p.key.inTangent = k.value("inTangent", 0.0f);
            p.key.outTangent = k.value("outTangent", 0.0f);
        } else {
            throw std::invalid_argument("a curve key is [time, value], [time, value, in, out] or an object");
        }
        // A time that is not a number would also break the ordering the sort below depends on.
        if (!std::isfinite(p.key.time) || !std::isfinite(p.key.value))
            throw std::invalid_argument("a curve key needs finite numbers");
        parsed.push_back(p);
    }
    // Stable, so keys with equal times keep their listed order, which decides the value on each
    // side of a jump.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const Parsed& a, const Parsed& b) { return a.key.time < b.key.time; });
    std::vector<TweenKey> keys;
    keys.reserve(parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        TweenKey key = parsed[i].key;
        // Slopes come from the sorted neighbours, so this has to follow the sort. For [0,0],
        // [1,2], [3,2] the middle key gets 2 going in and 0 going out; the outer side of the first
        // and last key gets 0.
        if (!parsed[i].tangents) {
            auto line = [](const TweenKey& a, const TweenKey& b) {
                const float span = b.time - a.time;
                return span > 0 ? (b.value - a.value) / span : 0.0f;
            };
            key.inTangent = i > 0 ? line(parsed[i - 1].key, parsed[i].key) : 0;
            key.outTangent = i + 1 < parsed.size() ? line(parsed[i].key, parsed[i + 1].key) : 0;
        }
        keys.push_back(key);
    }
    curve = TweenCurve(std::move(keys));
}

// Writes the four-number form, so slopes that were worked out on reading come back as given ones.
void to_json(nlohmann::json& j, const TweenCurve& curve) {
    j = nlohmann::json::array();
    for (const TweenKey& k : curve.keys) j.push_back({k.time, k.value, k.inTangent, k.outTangent});
}

// ---- tween ----

void Tween::Awake() {
    // Comes before Play, which calls Process at once and needs the kind's target.
    OnCreate();
    // Not yet created, so Play below starts afresh even though the component is still switched on.
    if (!m_toldBeforeCreation) {
        if (playAwake)
            Play();
        else
            SetEnabled(false);
    }
    // Set last: IsPlaying needs it, and an earlier value would make the Play above return after
    // setting the direction.
    m_created = true;
}

void Tween::Play() {
    reverse = false;
    // The direction is already changed here, so a tween running backward turns round from its
    // current curTime.
    if (IsPlaying()) return;
    if (!m_created) m_toldBeforeCreation = true;
    SetEnabled(true);
    curTime = 0;
    waitTime = startDelay;
    // Passes 0 straight to the kind, not through the curve. It may run before Awake, which is why
    // the kinds find their targets on demand in Process.
    Process(0);
}

void Tween::PlayReverse() {
    reverse = true;
    if (IsPlaying()) return;
    if (!m_created) m_toldBeforeCreation = true;
    SetEnabled(true);
    // Update counts down from here, so the ratio starts at 1.
    curTime = playTime;
    waitTime = startDelay;
}

void Tween::Stop() {
    if (!m_created) m_toldBeforeCreation = true;
    // Switched off before the callback, so on a created tween a Play from inside it begins a new
    // run. The callback also runs when Stop is called on an idle tween.
    SetEnabled(false);
    if (callback) {
        // A copy: the callback may replace itself.
        const auto action = callback;
        action();
    }
}

void Tween::ProcessAnimationCurve(float ratio) {
    Process(animationCurve.Evaluate(ratio));
}

void Tween::Update() {
    const float dt = engine::Time::deltaTime();
    if (waitTime > 0) {
        // The frame that ends the wait doesn't move the tween, and its surplus is dropped: a wait
        // of 0.05 with frames of 0.02 goes 0.03, 0.01, -0.01, and the run starts on the fourth
        // frame.
        waitTime -= dt;
        return;
    }
    curTime += reverse ? -dt : dt;
    // A run of no length is over as soon as it starts.
    const float t = playTime > 0 ? curTime / playTime : (reverse ? 0.0f : 1.0f);
    // Applied before the end check, so the last value shows before the callback runs. The ratio
    // isn't clamped: a playTime of 0.05 with frames of 0.02 gives 0.4, 0.8, 1.2, and a curve
    // ending at 1 holds its last value for 1.2.
    ProcessAnimationCurve(t);
    if (reverse ? t > 0 : t < 1) return;
    switch (tweenPlayType) {
        case TweenPlayType::Once:
            Stop();
            return;
        case TweenPlayType::PingPong:
            if (playDelay > 0) waitTime = playDelay;
            // Snaps to the end just reached, dropping any overrun. It reads reverse, so it must
            // come before the flip.
            curTime = reverse ? 0 : playTime;
            reverse = !reverse;
            return;
        case TweenPlayType::Loop:
            if (playDelay > 0) waitTime = playDelay;
            // Start the run again from its own beginning: the end of the curve for a reverse loop.
            curTime = reverse ? playTime : 0;
            return;
    }
}

// ---- kinds ----

void TweenRotation::Process(float ratio) {
    // Each angle is interpolated as a plain number: 10 to 350 passes through 180 at ratio 0.5.
    transform().SetLocalEulerAngles(startEulerAngle + (endEulerAngle - startEulerAngle) * ratio);
}

void TweenScale::Process(float ratio) {
    // A ratio of 1.1 from scale 1 to 2 gives 2.1, so curves can overshoot.
    transform().localScale = startScale + (endScale - startScale) * ratio;
}

void TweenUIImageColor::OnCreate() {
    // A target that is already set is kept.
    if (!m_targetImage) m_targetImage = GetComponent<engine::ui::Graphic>();
}

void TweenUIImageColor::Process(float ratio) {
    // Looks again on every call while there is no target, so a graphic added later is picked up.
    if (!m_targetImage) OnCreate();
    engine::ui::Graphic* image = m_targetImage.Get();
    if (!image) return;
    const float t = engine::Clamp01(ratio);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    image->SetColor({mix(m_startColor.r, m_endColor.r), mix(m_startColor.g, m_endColor.g),
                     mix(m_startColor.b, m_endColor.b), mix(m_startColor.a, m_endColor.a)});
}

void TweenUIPosition::Initialize() {
    if (m_initialize) return;
    // Set before the lookup, so a missing RectTransform is warned about once and not on every
    // frame.
    m_initialize = true;
    m_rectTransform = GetComponent<engine::ui::RectTransform>();
    if (!m_rectTransform)
        spdlog::warn("TweenUIPosition on '{}' has no RectTransform to move", gameObject().name);
}

void TweenUIPosition::Process(float ratio) {
    Initialize();
    if (engine::ui::RectTransform* rect = m_rectTransform.Get())
        rect->SetAnchoredPosition3D(startPosition + (endPosition - startPosition) * ratio);
}

void TweenUISize::Initialize() {
    if (m_initialize) return;
    // Here the flag also stops the designed size from being added twice.
    m_initialize = true;
    m_rect = GetComponent<engine::ui::RectTransform>();
    if (!m_rect) {
        spdlog::warn("TweenUISize on '{}' has no RectTransform to size", gameObject().name);
        return;
    }
    if (local) {
        // Measured before Process first changes the size. With a designed 100 x 50, offsets of (0,
        // 0) and (20, 10) become sizes (100, 50) and (120, 60).
        const auto designedRect = m_rect->rect();
        const Vector2 designed{designedRect.width, designedRect.height};
        m_startSize += designed;
        m_endSize += designed;
    }
}

void TweenUISize::Process(float ratio) {
    Initialize();
    engine::ui::RectTransform* rect = m_rect.Get();
    if (!rect) return;
    const Vector2 size = m_startSize + (m_endSize - m_startSize) * ratio;
    rect->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, size.x);
    rect->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Vertical, size.y);
}

// ---- template registration ----

namespace {

// Registers the inherited settings on a kind's own builder. The running state (curTime, waitTime)
// and the callback are left out.
template <class T>
void TweenFields(engine::ComponentTypeBuilder<T>& t) {
    t.template Field<bool>("playAwake", &Tween::playAwake);
    t.template Field<float>("startDelay", &Tween::startDelay);
    t.template Field<float>("playTime", &Tween::playTime);
    t.template Field<float>("playDelay", &Tween::playDelay);
    t.template Field<TweenPlayType>("tweenPlayType", &Tween::tweenPlayType);
    t.template Field<TweenCurve>("animationCurve", &Tween::animationCurve);
    t.template Field<bool>("reverse", &Tween::reverse);
}

// These constants exist for their initialisers, which perform the registration during static
// initialisation.
const bool kTween = engine::RegisterComponent<Tween>("Tween", [](auto& t) { TweenFields(t); });
const bool kRotation = engine::RegisterComponent<TweenRotation>("TweenRotation", [](auto& t) {
    TweenFields(t);
    t.Field("startEulerAngle", &TweenRotation::startEulerAngle);
    t.Field("endEulerAngle", &TweenRotation::endEulerAngle);
});
const bool kScale = engine::RegisterComponent<TweenScale>("TweenScale", [](auto& t) {
    TweenFields(t);
    t.Field("startScale", &TweenScale::startScale);
    t.Field("endScale", &TweenScale::endScale);
});
const bool kColor = engine::RegisterComponent<TweenUIImageColor>("TweenUIImageColor", [](auto& t) {
    TweenFields(t);
    t.Field("m_startColor", &TweenUIImageColor::m_startColor);
    t.Field("m_endColor", &TweenUIImageColor::m_endColor);
    t.Field("m_targetImage", &TweenUIImageColor::m_targetImage);
});
const bool kPosition = engine::RegisterComponent<TweenUIPosition>("TweenUIPosition", [](auto& t) {
    TweenFields(t);
    t.Field("startPosition", &TweenUIPosition::startPosition);
    t.Field("endPosition", &TweenUIPosition::endPosition);
});
const bool kSize = engine::RegisterComponent<TweenUISize>("TweenUISize", [](auto& t) {
    TweenFields(t);
    t.Field("local", &TweenUISize::local);
    t.Field("m_startSize", &TweenUISize::m_startSize);
    t.Field("m_endSize", &TweenUISize::m_endSize);
});

}  // namespace
