/*
 * Builds the effect pool from template paths and hands out its effects, with a second route for
 * those that live in the interface layer. Load has to run first, since it fills the pool and
 * settles the layer. Interface effects pass through GenerateInInterface, which puts them under the
 * layer before Play turns their world positions into local ones. The coin route also ties an end
 * callback to the id it answers, so a caller can match each arrival to its launch.
 */
#include "stage/EffectManager.hpp"
#include "stage/StageLinks.hpp"

#include "app/base/FindManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"
#include "player/UserDataManager.hpp"

namespace {

// The EffectType a template declares, read from its parsed form without building it.
std::optional<EffectType> DeclaredType(const std::string& path) {
    std::string error;
    const engine::ObjectDef* def = engine::TemplateLibrary::Get().Load(path, &error);
    if (!def) {
        spdlog::error("EffectManager: cannot read '{}': {}", path, error);
        return std::nullopt;
    }
    for (const auto& c : def->components) {
        // The root's effect component is the one registered with the effect's settings.
        if (!c.type || !c.type->fields.contains("m_effectType")) continue;
        // A component that knows the field but leaves it out of the template ends the search, and
        // the template is logged as declaring no type.
        auto it = c.fields.find("m_effectType");
        if (it == c.fields.end()) break;
        // A value that cannot be read costs only this template; the exception stops here and Load
        // goes on with the next path.
        try {
            EffectType type = EffectType::None;
            engine::detail::ReadValue(*it, type);
            return type;
        } catch (const std::exception& e) {
            spdlog::error("EffectManager: '{}': m_effectType: {}", path, e.what());
            return std::nullopt;
        }
    }
    spdlog::error("EffectManager: '{}' declares no effect type on its root", path);
    return std::nullopt;
}

}  // namespace

void EffectManager::Load(std::function<void()> complete) {
    // Effect templates are read before anything has drawn a frame: make sure the sprite, particle and
    // animation types are known.
    engine::render::RegisterRenderComponents();
    PoolDictionary<::EffectType, Effect>::TemplateMap groups;
    for (const std::string& path : m_effectTemplates) {
        const auto type = DeclaredType(path);
        if (!type || *type == ::EffectType::None) continue;
        groups[*type].push_back(PoolTemplate<Effect>::FromPath(path));
    }
    // The templates are complete before the pool is built from them, and a second Load replaces
    // the whole pool.
    m_poolDictionary = PoolDictionary<::EffectType, Effect>(std::move(groups), &transform());
    // Without a layer of its own, interface effects go where the interface keeps them.
    if (!m_interfaceLayer)
        if (auto& layer = StageLinks::Get().InterfaceEffectLayer) m_interfaceLayer = layer();
    // Called before Load returns, even when some templates were skipped.
    if (complete) complete();
}

Effect* EffectManager::Generate(::EffectType effectType, const Parameters& parameters) {
    return m_poolDictionary.Generate(effectType, parameters);
}

void EffectManager::Return(Effect* effect) {
    m_poolDictionary.Return(effect, true);
}

void EffectManager::Clear() {
    m_poolDictionary.Clear();
}

void EffectManager::SetInterfaceCamera(engine::Camera* camera) {
    m_interfaceCamera = camera;
}

void EffectManager::GetInterfaceView(engine::Transform* space, engine::Vector2& leftBorder,
                                     engine::Vector2& rightBorder) const {
    // With neither a camera nor a running runtime both corners stay at zero, so the view is a
    // single point.
    engine::Vector3 lo{}, hi{};
    if (engine::Camera* camera = m_interfaceCamera.Get()) {
        lo = camera->ViewportToWorldPoint({0, 0, 0});
        hi = camera->ViewportToWorldPoint({1, 1, 0});
    } else if (engine::Runtime::HasCurrent()) {
        const auto& screen = engine::Runtime::Current().screen();
        hi = {static_cast<float>(screen.width), static_cast<float>(screen.height), 0};
    }
    if (space) {
        lo = space->InverseTransformPoint(lo);
        hi = space->InverseTransformPoint(hi);
    }
    // Sorted after the conversion because a mirrored space swaps the corners. With an x scale of
    // -1, a screen 1080 wide gives 0 and -1080, which become left -1080 and right 0.
    leftBorder = {std::min(lo.x, hi.x), std::min(lo.y, hi.y)};
    rightBorder = {std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
}

void EffectManager::SetRandomSeed(uint32_t seed) {
    m_poolDictionary.SetRandomSeed(seed);
    // The pool and the effects draw from separate generators, so a repeatable run needs both
    // seeded.
    Effect::Random().seed(seed);
}

Effect* EffectManager::GenerateInInterface(::EffectType effectType) {
    Effect* effect = Generate(effectType);
    if (!effect) return nullptr;
    // The false keeps the local placement instead of the world one, so the effect takes on the
    // layer's scale and position. This must come before Play, which converts its points into the
    // parent's space.
    if (engine::Transform* layer = m_interfaceLayer.Get()) effect->transform().SetParent(layer, false);
    return effect;
}

std::optional<int32_t> EffectManager::PlayCoinFly(const CoinFly& fly,
                                                  std::function<void(const Parameters&)> onEnd) {
    Effect* effect = GenerateInInterface(static_cast<::EffectType>(fly.EffectType));
    if (!effect) return std::nullopt;
    // Set before Play so that the callback is in place from the first moment of the flight. When
    // no effect could be made, onEnd is dropped uncalled and the empty answer is the only sign.
    effect->EndCallback = std::move(onEnd);
    effect->Play({fly.Start, fly.Target, fly.Range, fly.Coins});
    // Played effects report their id from EndCallbackParameters; every coin kind carries it first.
    const Parameters ids = effect->EndCallbackParameters();
    if (const int32_t* id = ParamAt<int32_t>(ids, 0)) return *id;
    return effect->gameObject().GetInstanceID();
}

void EffectManager::PlayItemFly(ItemType itemType, engine::Vector3 start, engine::Vector3 target) {
    Effect* effect = GenerateInInterface(::EffectType::Resource_ItemFly);
    if (!effect) return;
    // The order is fixed by Effect_Resource_ItemFly::Play: start, target, then the item whose icon
    // is shown.
    effect->Play({start, target, itemType});
}

static const bool kRegistered = engine::RegisterComponent<EffectManager>("EffectManager", [](auto& t) {
    t.Field("m_effectTemplates", &EffectManager::m_effectTemplates)
        .Field("m_interfaceLayer", &EffectManager::m_interfaceLayer)
        .Field("m_interfaceCamera", &EffectManager::m_interfaceCamera);
});
