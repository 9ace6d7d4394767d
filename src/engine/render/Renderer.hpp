// The base of everything the world cameras draw (sprites, lines, particles), and sorting layers.
//
// Draw order inside a camera: sorting layer (its place in SortingLayer::layers()), then
// sortingOrder, then creation order (older first); later draws cover earlier ones. Only active,
// enabled renderers are known to the render system; the rest cost nothing.
//
// Subclasses get OnEnabled / OnDisabled in place of OnEnable / OnDisable, which the base keeps for
// itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

namespace render {
class GeometrySink;
class RenderSystem;
}  // namespace render

// The ordered list of sorting layer names; earlier layers are drawn first. "Default" is always
// present (added last when SetLayers leaves it out). An unknown name counts as "Default" and logs once.
struct SortingLayer {
    static void SetLayers(std::vector<std::string> names);
    static const std::vector<std::string>& layers();
    static int GetLayerValueFromName(std::string_view name);
};

class Renderer : public Component {
public:
    int sortingOrder = 0;

    ~Renderer() override;

    const std::string& sortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name);
    int sortingLayerValue() const;

    void OnEnable() final;
    void OnDisable() final;

    // Engine internals: every active renderer, and the geometry one puts out for this frame.
    static const std::vector<Renderer*>& activeRenderers();
    virtual void BuildGeometry(render::GeometrySink& sink) = 0;

protected:
    Renderer() = default;
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}

private:
    void Forget();
    std::string m_sortingLayerName = "Default";
    mutable int m_sortingLayerValue = 0;
    mutable uint32_t m_sortingLayerGeneration = 0;
    int32_t m_activeSlot = -1;
};

}  // namespace engine
