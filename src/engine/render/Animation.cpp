/*
 * Loads animation clips from JSON and plays them on a GameObject and its children. Parsing turns
 * each JSON track into time-sorted keys, and loaded clips are shared through a cache keyed by
 * name. Starting a clip resolves the track paths to targets once; each update then advances the
 * clock, fires the events it passed and writes the sampled values to those targets. Event
 * receivers and active flags can run code that stops, restarts or destroys the animation, so the
 * playback code compares a serial number and a life flag after such calls. A separate receiver
 * class passes strings on to subscribed callbacks.
 */
#include "engine/render/Animation.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace engine {

namespace {

// A clip far shorter than a frame must not spin a frame's loop forever.
constexpr int kMaxWrapsPerFrame = 1000;

// The transparent comparator std::less<> lets Load search with a string_view without building a
// std::string.
std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>>& ClipCache() {
    static std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> cache;
    return cache;
}

struct PropertyName {
    std::string_view name;
    AnimatedProperty property;
};
// Tracks that drive a single value must match one of these names exactly. Whole vectors and
// colours never reach this table, because ParseTrack splits them first.
constexpr PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::LocalPositionX},
    {"localPosition.y", AnimatedProperty::LocalPositionY},
    {"localPosition.z", AnimatedProperty::LocalPositionZ},
    {"localRotation.z", AnimatedProperty::LocalRotationZ},
    {"localScale.x", AnimatedProperty::LocalScaleX},
    {"localScale.y", AnimatedProperty::LocalScaleY},
    {"localScale.z", AnimatedProperty::LocalScaleZ},
    {"color.r", AnimatedProperty::ColorR},
    {"color.g", AnimatedProperty::ColorG},
    {"color.b", AnimatedProperty::ColorB},
    {"color.a", AnimatedProperty::ColorA},
    {"active", AnimatedProperty::Active},
    {"sprite", AnimatedProperty::Sprite},
};

// Accepts both key notations. The value pointer points into the key itself, so it is good only as
// long as the parsed JSON lives. A wrong shape or a missing member throws, which FromJson turns
// into a failed load.
void KeyParts(const nlohmann::json& key, float& time, const nlohmann::json*& value) {
    if (key.is_array() && key.size() == 2) {
        time = key.at(0).get<float>();
        value = &key.at(1);
    } else if (key.is_object()) {
        time = key.at("time").get<float>();
        value = &key.at("value");
    } else {
        throw std::invalid_argument("a key is [time, value] or {\"time\":..,\"value\":..}");
    }
}

// Lets an "active" track be written with true and false: they become 1 and 0, which Sample
// compares with 0.5.
float NumberOf(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    return v.get<float>();
}

// Adds one JSON track to the clip, as one or several curves. A missing path means the animated
// object itself. Errors are thrown, and FromJson catches them.
void ParseTrack(const nlohmann::json& j, AnimationClip& clip) {
    const std::string path = j.value("path", std::string());
    const std::string prop = j.at("property").get<std::string>();
    const auto& keys = j.at("keys");
    if (!keys.is_array()) throw std::invalid_argument("track '" + prop + "': keys must be an array");

    // Whole vectors and colours split into one track per part.
    const char* group = nullptr;
    // The split tracks are numbered from this first part, so the enum must keep x, y, z and r, g,
    // b, a consecutive and in that order. For "localScale", i = 2 gives LocalScaleX + 2, which has
    // to be LocalScaleZ.
    AnimatedProperty first = AnimatedProperty::LocalPositionX;
    if (prop == "localPosition") group = "xyz", first = AnimatedProperty::LocalPositionX;
    if (prop == "localScale") group = "xyz", first = AnimatedProperty::LocalScaleX;
    if (prop == "color") group = "rgba", first = AnimatedProperty::ColorR;
    if (group) {
        const int parts = static_cast<int>(std::char_traits<char>::length(group));
        std::vector<std::vector<Keyframe>> split(static_cast<size_t>(parts));
        for (const auto& key : keys) {
            float t = 0;
            const nlohmann::json* v = nullptr;
            KeyParts(key, t, v);
            float values[4] = {0, 0, 0, 1};
            if (prop == "color") {
                Color c;
                from_json(*v, c);
                values[0] = c.r, values[1] = c.g, values[2] = c.b, values[3] = c.a;
            } else {
                Vector3 p;
                from_json(*v, p);
                values[0] = p.x, values[1] = p.y, values[2] = p.z;
            }
            for (int i = 0; i < parts; ++i) split[static_cast<size_t>(i)].push_back({t, values[i]});
        }
        for (int i = 0; i < parts; ++i)
            clip.SetCurve(path, static_cast<AnimatedProperty>(static_cast<int>(first) + i),
                          std::move(split[static_cast<size_t>(i)]));
        return;
    }

    // Only exact names pass. A plain "localRotation" is refused here, since it is neither a group
    // above nor in the table; only its z part can be animated.
    const auto it = std::find_if(std::begin(kProperties), std::end(kProperties),
                                 [&](const PropertyName& p) { return p.name == prop; });
    if (it == std::end(kProperties)) throw std::invalid_argument("unknown property '" + prop + "'");
    if (it->property == AnimatedProperty::Sprite) {
        std::vector<std::pair<float, SpritePtr>> sprites;
        for (const auto& key : keys) {
            float t = 0;
            const nlohmann::json* v = nullptr;
            KeyParts(key, t, v);
            SpritePtr s;
            from_json(*v, s);
            sprites.emplace_back(t, std::move(s));
        }
        clip.SetSpriteCurve(path, std::move(sprites));
        return;
    }
    std::vector<Keyframe> frames;
    for (const auto& key : keys) {
        float t = 0;
        const nlohmann::json* v = nullptr;
        KeyParts(key, t, v);
        frames.push_back({t, NumberOf(*v)});
    }
    clip.SetCurve(path, it->property, std::move(frames));
}

}  // namespace

namespace render {
// A use count of 1 means that only the cache still holds the clip. Clips in an Animation's list or
// being played have further owners and stay.
void PurgeUnusedAnimationClips() {
    auto& cache = ClipCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
}
}  // namespace render

// ---- tracks and clips ----

float AnimationTrack::Evaluate(float t) const {
    // A track without keys evaluates to 0. Outside the range of the keys the first or last value
    // is held.
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key strictly after t. The two returns above ensure that it exists and has a
    // key before it, so hi - 1 is valid. With keys (0, 10) and (2, 20), t = 0.5 gives a fraction
    // of 0.25 and the value 12.5. Where two inner keys share a time, the later one counts from
    // that time on, which makes a jump.
    auto hi =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    auto lo = hi - 1;
    // Flags are not blended: the earlier key's value holds until the next key is reached.
    if (property == AnimatedProperty::Active) return lo->value;
    const float span = hi->time - lo->time;
    return span > 0 ? LerpUnclamped(lo->value, hi->value, (t - lo->time) / span) : hi->value;
}

// Sprites step instead of blending. With A at 1 and B at 2, t = 1.5 gives A, and t = 0.5 also
// gives A, because the first key serves for the time before it. No keys give null.
SpritePtr AnimationTrack::EvaluateSprite(float t) const {
    SpritePtr out;
    for (const auto& [time, sprite] : spriteKeys) {
        if (time > t && out) break;
        out = sprite;
        if (time > t) break;
    }
    return out;
}

// Sets the keys for one path and property, replacing those of an existing track, so a clip built
// through here has a single track per pair. Evaluate searches by bisection and needs the sort; its
// stability keeps keys of equal time in the given order.
AnimationTrack& AnimationClip::SetCurve(std::string path, AnimatedProperty property,
                                        std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (auto& t : tracks)
        if (t.path == path && t.property == property) {
            t.keys = std::move(keys);
            return t;
        }
    tracks.push_back({std::move(path), property, std::move(keys), {}});
    return tracks.back();
}

// The sprite counterpart of SetCurve. EvaluateSprite stops at the first key past t and duration
// reads the last key, so both depend on this order.
AnimationTrack& AnimationClip::SetSpriteCurve(std::string path,
                                              std::vector<std::pair<float, SpritePtr>> keys) {
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& t : tracks)
        if (t.path == path && t.property == AnimatedProperty::Sprite) {
            t.spriteKeys = std::move(keys);
            return t;
        }
    tracks.push_back({std::move(path), AnimatedProperty::Sprite, {}, std::move(keys)});
    return tracks.back();
}

// Keeps events sorted by time, as Update walks them with a single index. Inserting after equal
// times makes simultaneous events fire in the order they were added.
void AnimationClip::AddEvent(float time, std::string eventName) {
    auto at = std::upper_bound(events.begin(), events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, {time, std::move(eventName)});
}

// A positive length wins even when keys or events lie beyond it; Update then never reaches those
// events. Otherwise the latest key or event decides: keys up to 1.2 and an event at 1.5 give 1.5.
// The last elements suffice because the setters sort.
float AnimationClip::duration() const {
    if (length > 0) return length;
    float end = 0;
    for (const auto& t : tracks) {
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
        if (!t.spriteKeys.empty()) end = std::max(end, t.spriteKeys.back().first);
    }
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

// Builds a whole clip or returns null: one bad track or event discards everything parsed so far.
// The reason goes to error when the caller passes one.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string* error) {
    try {
        if (!j.is_object()) throw std::invalid_argument("a clip is a JSON object");
        auto clip = std::make_shared<AnimationClip>();
        clip->name = j.value("name", std::string());
        clip->length = j.value("length", 0.0f);
        // Zero is allowed and means that duration works the length out from the content.
        if (clip->length < 0) throw std::invalid_argument("length must not be negative");
        if (j.contains("wrapMode")) detail::ReadValue(j.at("wrapMode"), clip->wrapMode);
        if (j.contains("tracks"))
            for (const auto& t : j.at("tracks")) ParseTrack(t, *clip);
        if (j.contains("events"))
            for (const auto& e : j.at("events"))
                clip->AddEvent(e.at("time").get<float>(), e.at("name").get<std::string>());
        return clip;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// Callers asking for the same name share one clip object, so a change made to it shows for all of
// them. Failures are not cached: the next call reads the file again.
std::shared_ptr<AnimationClip> AnimationClip::Load(std::string_view name) {
    auto& cache = ClipCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string file = "anim/" + std::string(name) + ".json";
    auto text = Assets::ReadText(file);
    if (!text) {
        spdlog::error("render: no animation clip {}", Assets::Path(file));
        return nullptr;
    }
    std::string error;
    std::shared_ptr<AnimationClip> clip;
    // The parse runs before FromJson is entered, so a syntax error is not caught by the try inside
    // it and needs this one.
    try {
        clip = FromJson(nlohmann::json::parse(*text), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!clip) {
        spdlog::error("render: animation clip {} is malformed: {}", Assets::Path(file), error);
        return nullptr;
    }
    // Animation finds clips by their name, so an unnamed clip takes the name it was loaded by. A
    // name given in the file is kept and may differ from the cache key.
    if (clip->name.empty()) clip->name = std::string(name);
    cache.emplace(std::string(name), clip);
    return clip;
}

// ---- Animation ----

void Animation::AddClip(std::shared_ptr<AnimationClip> c) {
    // Names act as keys: a clip with the same name is replaced in place. If the old one is
    // playing, it plays on, since m_current holds its own reference.
    if (!c) return;
    for (auto& existing : clips)
        if (existing && existing->name == c->name) {
            existing = std::move(c);
            return;
        }
    clips.push_back(std::move(c));
}

AnimationClip* Animation::GetClip(std::string_view clipName) const {
    for (auto& c : clips)
        if (c && c->name == clipName) return c.get();
    return nullptr;
}

bool Animation::Play() {
    return Play(clip);
}

// Starts the named clip from time 0, even if it is already playing. An unknown name is logged and
// leaves the current playback as it was.
bool Animation::Play(std::string_view clipName) {
    std::shared_ptr<AnimationClip> found;
    for (auto& c : clips)
        if (c && c->name == clipName) found = c;
    if (!found) {
        spdlog::error("render: '{}' has no animation clip '{}'", gameObject().name, clipName);
        return false;
    }
    // Tells an Update or Sample further up the call stack, which may have led here through an
    // event or an active flag, that its playback is over.
    ++m_serial;
    m_current = std::move(found);
    m_time = 0;
    m_nextEvent = 0;
    Bind();
    // Shows the first pose at once instead of at the next Update. Events at time 0 are not fired
    // here but by that Update.
    Sample(0);
    return true;
}

// Targets keep the values last written to them; nothing is reset to the pose before the clip.
void Animation::Stop() {
    ++m_serial;
    m_current = nullptr;
    m_bindings.clear();
}

void Animation::Stop(std::string_view clipName) {
    if (IsPlaying(clipName)) Stop();
}

bool Animation::IsPlaying(std::string_view clipName) const {
    return m_current && m_current->name == clipName;
}

// OnDisable stops playback, so enabling the component again starts the default clip from its
// beginning.
void Animation::OnEnable() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() {
    Stop();
}

// Looks up the targets once per Play, so children added or renamed later are not noticed until the
// next one. m_current must be set.
void Animation::Bind() {
    m_bindings.clear();
    for (const auto& track : m_current->tracks) {
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        Binding b;
        if (t) {
            b.target = &t->gameObject();
            b.renderer = t->GetComponent<SpriteRenderer>();
        } else {
            spdlog::warn("render: clip '{}' on '{}': no child '{}'", m_current->name, gameObject().name,
                         track.path);
        }
        // Pushed even when the child was not found: Sample pairs tracks and bindings by index, and
        // the empty binding is skipped there.
        m_bindings.push_back(std::move(b));
    }
}

void Animation::Sample(float t) {
    const uint32_t serial = m_serial;
    const auto life = Life();
    const auto clipRef = m_current;  // held: an active flag below may stop the clip
    // Active flags last: switching one off may stop this very animation.
    for (int pass = 0; pass < 2; ++pass) {
        // Clips are shared and may gain tracks after Bind, so the loop is bounded by the bindings
        // too.
        for (size_t i = 0; i < clipRef->tracks.size() && i < m_bindings.size(); ++i) {
            const AnimationTrack& track = clipRef->tracks[i];
            const bool isActive = track.property == AnimatedProperty::Active;
            if (isActive != (pass == 1)) continue;
            GameObject* target = m_bindings[i].target.Get();
            if (!target) continue;
            Transform& tr = target->transform();
            const float v = track.Evaluate(t);
            switch (track.property) {
                case AnimatedProperty::LocalPositionX:
                    tr.localPosition.x = v;
                    break;
                case AnimatedProperty::LocalPositionY:
                    tr.localPosition.y = v;
                    break;
                case AnimatedProperty::LocalPositionZ:
                    tr.localPosition.z = v;
                    break;
                case AnimatedProperty::LocalRotationZ: {
                    // Only z is animated; x and y are read back from the current rotation and
                    // kept.
                    const Vector3 e = tr.localEulerAngles();
                    tr.localRotation = Quaternion::Euler(e.x, e.y, v);
                    break;
                }
                case AnimatedProperty::LocalScaleX:
                    tr.localScale.x = v;
                    break;
                case AnimatedProperty::LocalScaleY:
                    tr.localScale.y = v;
                    break;
                case AnimatedProperty::LocalScaleZ:
                    tr.localScale.z = v;
                    break;
                case AnimatedProperty::ColorR:
                case AnimatedProperty::ColorG:
                case AnimatedProperty::ColorB:
                case AnimatedProperty::ColorA:
                    if (SpriteRenderer* r = m_bindings[i].renderer.Get()) {
                        // The offset from ColorR picks the channel: ColorB is 2 steps on and
                        // selects b. This too needs the four enum values in r, g, b, a order.
                        float* parts[] = {&r->color.r, &r->color.g, &r->color.b, &r->color.a};
                        *parts[static_cast<int>(track.property) -
                               static_cast<int>(AnimatedProperty::ColorR)] = v;
                    }
                    break;
                case AnimatedProperty::Sprite:
                    if (SpriteRenderer* r = m_bindings[i].renderer.Get()) r->sprite = track.EvaluateSprite(t);
                    break;
                case AnimatedProperty::Active:
                    target->SetActive(v >= 0.5f);
                    // The life flag must be tested first, because m_serial is a member and cannot
                    // be read once this object is gone.
                    if (!life->alive || serial != m_serial) return;
                    break;
            }
        }
    }
}

// Delivers to the receivers on this GameObject only, not to its children. An exception from one
// receiver is logged and the others still get the event.
void Animation::FireEvent(const std::string& name) {
    GameObject& go = gameObject();
    const auto life = Life();  // a receiver may destroy this object
    // By index: a receiver may add components.
    for (size_t i = 0; i < go.components().size(); ++i)
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(go.components()[i].get())) {
            try {
                r->OnAnimationEvent(name);
            } catch (const std::exception& e) {
                spdlog::error("animation event '{}' on '{}' threw: {}", name, go.name, e.what());
            }
            if (!life->alive) return;
        }
}

void Animation::Update() {
    if (!m_current) return;
    const TimeState& ts = Runtime::Current().time();
    // A negative speed counts as 0, so it pauses the clip and does not play it backwards.
    const float dt = (useUnscaledTime ? ts.unscaledDeltaTime : ts.deltaTime) * std::max(0.0f, speed);
    // This reference keeps the clip, and the event name passed to FireEvent, alive if a receiver
    // stops or replaces the playback.
    const std::shared_ptr<AnimationClip> playing = m_current;
    const uint32_t serial = m_serial;
    const float len = playing->duration();
    auto life = Life();
    m_time += dt;
    // Each turn handles one pass through the clip. With a length of 1 and m_time going from 0.9 to
    // 1.2, the first turn fires events up to 1, then the time drops to 0.2 and the second turn
    // fires those up to 0.2.
    for (int wraps = 0;; ++wraps) {
        const float until = std::min(m_time, len);
        while (m_nextEvent < playing->events.size() && playing->events[m_nextEvent].time <= until) {
            // The index moves on before the event fires, so a receiver calling Play can reset it
            // to 0 without that being overwritten.
            const std::string& name = playing->events[m_nextEvent++].name;
            FireEvent(name);
            if (!life->alive || serial != m_serial) return;
        }
        if (m_time < len || playing->wrapMode != WrapMode::Loop || len <= 0 || wraps >= kMaxWrapsPerFrame)
            break;
        m_time -= len;
        m_nextEvent = 0;
    }
    // Still a full length or more left means the wrap limit was hit. The remaining loops are
    // dropped in one go, without their events.
    if (playing->wrapMode == WrapMode::Loop && len > 0 && m_time >= len) m_time = std::fmod(m_time, len);
    // The cap makes a clip that has run past its end show its final pose before it is stopped
    // below.
    Sample(std::min(m_time, len));
    if (!life->alive || serial != m_serial) return;
    if (playing->wrapMode == WrapMode::Once && m_time >= len) Stop();
    // The clip stays current and keeps writing its last pose every frame; holding the time at the
    // end stops it from growing. Its events do not repeat, as only a loop resets the index.
    if (playing->wrapMode == WrapMode::ClampForever) m_time = std::min(m_time, len);
}

// ---- AnimatorReceiver ----

void AnimatorReceiver::AddCallback(const void* owner, Callback callback) {
    // Each owner has at most one callback, and a new one goes to the end of the order. Passing an
    // empty callback just unsubscribes. The owner pointer serves only as a key and is not
    // dereferenced.
    RemoveCallback(owner);
    if (callback) m_callbacks.emplace_back(owner, std::move(callback));
}

void AnimatorReceiver::RemoveCallback(const void* owner) {
    std::erase_if(m_callbacks, [owner](const auto& c) { return c.first == owner; });
}

void AnimatorReceiver::Receive(const std::string& str) {
    // A copy: a callback may subscribe or unsubscribe others.
    const auto callbacks = m_callbacks;
    // Because a copy is walked, a callback removed during delivery still gets this string, and one
    // added gets only the next. Unlike in FireEvent, an exception here ends the delivery and
    // reaches the caller.
    auto life = Life();
    for (const auto& [owner, fn] : callbacks) {
        fn(str);
        if (!life->alive) return;
    }
}

}  // namespace engine
