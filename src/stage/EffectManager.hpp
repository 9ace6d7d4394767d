// EffectManager: the keyed pool every effect comes from.
//
// m_effectTemplates (scene setting) lists effect template paths; Load groups them by the EffectType
// their Effect component declares, in list order, and builds the pool under the manager's own
// object. A type with several templates gets a randomly chosen one each time a new copy is needed.
// Generate hands out an effect (the caller positions it and calls Play); Return takes it back; Clear
// takes back every effect in use (a game starting).
//
// Interface effects (the resource fly-ins) are handed out under the interface effect layer
// (m_interfaceLayer, or SetInterfaceLayer; by default the interface's own, StageLinks'
// InterfaceEffectLayer) and move in that layer's local space: start and target are
// given as world positions and converted once, so the distances and speeds of their templates are in
// layer units. Without a layer they move in world space under the manager. The view that a fly-in's
// middle point is kept inside is the interface camera's (m_interfaceCamera) when one is set,
// otherwise the screen in view pixels (the interface canvas's world space).
//
// The player records' reward effects (PlayerLinks' PlayCoinFly / PlayItemFly) come here, so reward
// coins are credited as each one arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"
#include "player/PlayerLinks.hpp"
#include "stage/Effect.hpp"
#include "stage/PoolDictionary.hpp"

namespace engine {
class Camera;
}

class EffectManager : public SceneSingleton<EffectManager> {
public:
    std::vector<std::string> m_effectTemplates;  // scene setting
    PoolDictionary<::EffectType, Effect> m_poolDictionary;
    engine::Ref<engine::Transform> m_interfaceLayer;  // scene setting, optional
    engine::Ref<engine::Camera> m_interfaceCamera;    // scene setting, optional

    void Load(std::function<void()> complete) override;

    // None (and a log line) when the type has no usable template.
    Effect* Generate(::EffectType effectType, const Parameters& parameters = {});
    void Return(Effect* effect);
    void Clear();

    // The effects of `effectType` in use, in the order they were handed out.
    std::vector<Effect*> GetUseEffects(::EffectType effectType) const {
        return m_poolDictionary.GetUseObjects(effectType);
    }

    void SetInterfaceLayer(engine::Transform* layer) { m_interfaceLayer = layer; }
    engine::Transform* InterfaceLayer() const { return m_interfaceLayer.Get(); }
    void SetInterfaceCamera(engine::Camera* camera);
    // The interface view's bottom-left and top-right corners in the local space of `space` (world
    // when none).
    void GetInterfaceView(engine::Transform* space, engine::Vector2& leftBorder,
                          engine::Vector2& rightBorder) const;

    // Seeds the pool's template choice and every effect's randomness.
    void SetRandomSeed(uint32_t seed);

    // ---- the player records' reward effects (PlayerLinks) ----
    // One coin effect: handed out in the interface layer, EndCallback = onEnd, played with
    // {Start, Target, Range, Coins}; answers the effect object's instance id (what its end callback
    // carries), or none when no effect could be made.
    std::optional<int32_t> PlayCoinFly(const CoinFly& fly, std::function<void(const Parameters&)> onEnd);
    // One item icon flying from `start` to `target` (decoration only).
    void PlayItemFly(ItemType itemType, engine::Vector3 start, engine::Vector3 target);

private:
    Effect* GenerateInInterface(::EffectType effectType);
};
