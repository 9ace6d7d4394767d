// Keyframed animation clips and the component that plays them.
//
// An AnimationClip animates properties of the object carrying the Animation and of its
// descendants (a track's path of child names, "" for the object itself): local position, local
// rotation about z, local scale, the SpriteRenderer's colour and sprite, and the active flag.
// Numbers are interpolated linearly between keys and held before the first and after the last;
// the sprite and active flag change at their keys (steps). Named events at times call
// OnAnimationEvent(name) on every component of the animated object that implements
// IAnimationEventReceiver.
//
// Playing rules:
// - Play(name) starts that clip from time 0 and stops the one playing; Stop() stops at once,
//   leaving the properties as they are. Deactivating the object stops its clip; playAutomatically
//   plays the default clip whenever the object is activated.
// - Time advances by the frame time (game time, or real time with useUnscaledTime) × speed
//   (negative counts as 0). Each event fires exactly once each time the playhead passes it, events
//   at 0 included, in time order, even when one frame passes several.
// - Once: the last frame is applied and the clip stops. Loop: time wraps, events fire every cycle.
//   ClampForever: the last frame holds and the clip keeps playing until stopped.
// - An event may stop or restart the animation, deactivate or destroy the object: the rest of that
//   frame's events are then dropped.
//
// Clip files: assets/anim/<name>.json:
//   { "name": "Hammer", "length": 1.0, "wrapMode": "Once",
//     "tracks": [ { "path": "Head", "property": "localRotation.z", "keys": [[0, 0], [0.3, -40]] },
//                 { "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]] },
//                 { "property": "color", "keys": [[0, "#ffffffff"], [1, "#ffffff00"]] },
//                 { "property": "sprite", "keys": [[0, "ItemBurstAtlas/hm01"], [0.5, "ItemBurstAtlas/hm02"]]
//                 }, { "property": "active", "keys": [[0, true], [0.9, false]] } ],
//     "events": [ { "time": 0.3, "name": "Shake" } ] }
// Properties: localPosition(.x|.y|.z), localRotation.z (degrees), localScale(.x|.y|.z),
// color(.r|.g|.b|.a), sprite, active. A length of 0 means the last key or event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class SpriteRenderer;

enum class WrapMode : int32_t { Once = 0, Loop = 1, ClampForever = 2 };

enum class AnimatedProperty : int32_t {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalRotationZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Active,
    Sprite,
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    std::vector<Keyframe> keys;                           // by time; numbers and the active flag
    std::vector<std::pair<float, SpritePtr>> spriteKeys;  // by time; the sprite property

    float Evaluate(float time) const;
    SpritePtr EvaluateSprite(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string name;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // kept in time order

    AnimationTrack& SetCurve(std::string path, AnimatedProperty property, std::vector<Keyframe> keys);
    AnimationTrack& SetSpriteCurve(std::string path, std::vector<std::pair<float, SpritePtr>> keys);
    void AddEvent(float time, std::string eventName);
    // length, or the last key or event when length is 0.
    float duration() const;

    // assets/anim/<name>.json, parsed once and cached; none (and a log line) when missing or bad.
    static std::shared_ptr<AnimationClip> Load(std::string_view name);
    // A clip from its JSON form; none with `error` set when malformed.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string* error = nullptr);
};

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const std::string& name) = 0;
};

class Animation final : public Component {
public:
    std::vector<std::shared_ptr<AnimationClip>> clips;
    std::string clip;  // the default clip's name
    bool playAutomatically = false;
    float speed = 1;
    bool useUnscaledTime = false;

    bool Play();  // the default clip
    // False (and a log line) when there is no such clip.
    bool Play(std::string_view clipName);
    void Stop();
    void Stop(std::string_view clipName);
    bool IsPlaying(std::string_view clipName) const;
    bool isPlaying() const { return m_current != nullptr; }
    // Seconds into the playing clip.
    float time() const { return m_time; }

    // Adds or replaces (by name) a clip.
    void AddClip(std::shared_ptr<AnimationClip> clip);
    AnimationClip* GetClip(std::string_view clipName) const;
    int GetClipCount() const { return static_cast<int>(clips.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Binding {
        Ref<GameObject> target;
        Ref<SpriteRenderer> renderer;
    };
    void Bind();
    void Sample(float time);
    void FireEvent(const std::string& name);

    std::shared_ptr<AnimationClip> m_current;
    float m_time = 0;
    size_t m_nextEvent = 0;
    uint32_t m_serial = 0;  // changes on every Play and Stop
    std::vector<Binding> m_bindings;
};

// Forwards animation events to callbacks: one per owner, called in the order they were added.
class AnimatorReceiver final : public Component, public IAnimationEventReceiver {
public:
    using Callback = std::function<void(const std::string&)>;
    // Sets `owner`'s callback, replacing any it set before (so it is subscribed once).
    void AddCallback(const void* owner, Callback callback);
    void RemoveCallback(const void* owner);
    void Receive(const std::string& str);
    void OnAnimationEvent(const std::string& name) override { Receive(name); }

private:
    std::vector<std::pair<const void*, Callback>> m_callbacks;
};

}  // namespace engine

VDD_ENUM_NAMES(engine::WrapMode, {{"Once", engine::WrapMode::Once},
                                  {"Loop", engine::WrapMode::Loop},
                                  {"ClampForever", engine::WrapMode::ClampForever}});
