// Template names and fields of the rendering components. Kept in one file that the render system
// refers to, so the registrations are always linked into the program.
#include <spdlog/spdlog.h>

#include "engine/Template.hpp"
#include "engine/render/Animation.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace engine::render {

namespace {

// Adds the sorting fields that the sprite, line and particle registrations below share, so all
// three read them alike. It takes the builder by reference and returns nothing, so it is called as
// a statement of its own after the Field chain.
template <class T>
void SortingFields(ComponentTypeBuilder<T>& t) {
    // The word template is needed because the builder's type depends on T; without it the compiler
    // would read the < as less-than.
    t.template Field<int>("sortingOrder", &T::sortingOrder);
    // Goes through the setter instead of writing a member: SetSortingLayerName also drops the
    // cached layer value, and without that a renderer could keep drawing in its old layer.
    t.Custom("sortingLayerName", [](T& r, const nlohmann::json& j, LoadContext& ctx) {
        // The error ends the reader before the setter runs, so the renderer keeps the layer name
        // it had.
        if (!j.is_string()) return ctx.Error("field 'sortingLayerName' must be text");
        r.SetSortingLayerName(j.get<std::string>());
    });
}

// Appends the clips in array order, each given either as a name to load or as an inline object.
// The first bad entry ends the reading, but clips added before it stay: with ["walk", "missing",
// "run"], where "missing" cannot be loaded, "walk" is in the animation and "run" is never looked
// at.
void ReadClips(Animation& a, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Error("field 'clips' must be an array of clip names or clips");
    for (const auto& e : j) {
        // Text is a clip's name; an entry of another JSON type goes to FromJson, which reports
        // through error why it was refused.
        if (e.is_string()) {
            auto clip = AnimationClip::Load(e.get<std::string>());
            if (!clip) return ctx.Error("field 'clips': no usable clip '" + e.get<std::string>() + "'");
            a.AddClip(std::move(clip));
        } else {
            std::string error;
            auto clip = AnimationClip::FromJson(e, &error);
            if (!clip) return ctx.Error("field 'clips': " + error);
            // FromJson accepts a clip without a name, so the name is checked here, before the clip
            // is moved into the animation.
            if (clip->name.empty()) return ctx.Error("field 'clips': an inline clip needs a name");
            a.AddClip(std::move(clip));
        }
    }
}

// The result carries no information: it is there so that the call can initialise a static
// variable, which is what limits it to one run.
bool RegisterAll() {
    // The string is the name templates use and each Field string is a key in them, so renaming one
    // breaks existing templates even though the code still compiles.
    RegisterComponent<Camera>("Camera", [](auto& t) {
        t.Field("orthographicSize", &Camera::orthographicSize)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("depth", &Camera::depth)
            .Field("rect", &Camera::rect)
            .Field("clearFlags", &Camera::clearFlags)
            .Field("cullingMask", &Camera::cullingMask)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane);
    });
    RegisterComponent<SpriteRenderer>("SpriteRenderer", [](auto& t) {
        t.Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("flipX", &SpriteRenderer::flipX)
            .Field("flipY", &SpriteRenderer::flipY);
        SortingFields(t);
    });
    RegisterComponent<LineRenderer>("LineRenderer", [](auto& t) {
        t.Field("positions", &LineRenderer::positions)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace)
            .Field("loop", &LineRenderer::loop)
            .Field("startWidth", &LineRenderer::startWidth)
            .Field("endWidth", &LineRenderer::endWidth)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor)
            .Field("dashLength", &LineRenderer::dashLength)
            .Field("gapLength", &LineRenderer::gapLength);
        SortingFields(t);
    });
    RegisterComponent<ParticleSystem>("ParticleSystem", [](auto& t) {
        t.Field("sprite", &ParticleSystem::sprite)
            .Field("duration", &ParticleSystem::duration)
            .Field("loop", &ParticleSystem::loop)
            .Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
            .Field("burstCount", &ParticleSystem::burstCount)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("startRotation", &ParticleSystem::startRotation)
            .Field("angularVelocity", &ParticleSystem::angularVelocity)
            .Field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
            .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .Field("shapeArc", &ParticleSystem::shapeArc)
            .Field("simulationSpace", &ParticleSystem::simulationSpace)
            .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("randomSeed", &ParticleSystem::randomSeed);
        SortingFields(t);
    });
    RegisterComponent<Animation>("Animation", [](auto& t) {
        // A custom reader, because one entry may be text or an object, which a plain member field
        // does not express.
        t.Custom("clips", ReadClips)
            .Field("clip", &Animation::clip)
            .Field("playAutomatically", &Animation::playAutomatically)
            .Field("speed", &Animation::speed)
            .Field("useUnscaledTime", &Animation::useUnscaledTime);
    });
    // No builder callback: the type can be named in a template but has no fields to set.
    RegisterComponent<AnimatorReceiver>("AnimatorReceiver");
    return true;
}

}  // namespace

// May be called any number of times and from other static initialisers: the local static is
// initialised on the first call, whichever caller that is, and later calls do nothing.
void RegisterRenderComponents() {
    static const bool registered = RegisterAll();
    (void)registered;
}

// Also at start-up, so a scene loaded before the render system exists finds the types.
static const bool kRegistered = (RegisterRenderComponents(), true);

}  // namespace engine::render
