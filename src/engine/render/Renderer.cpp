/*
 * Keeps two process-wide things for renderers: the table of sorting layers, where a layer's
 * position is its drawing order, and the list of enabled renderers that the render system walks.
 * Each renderer caches its layer's position with the table's generation, and its own slot in the
 * list. Nothing here locks, so calls must not overlap between threads.
 */
#include "engine/render/Renderer.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <set>

namespace engine {

namespace {

struct LayerTable {
    std::vector<std::string> names{"Default"};
    // Starts at 1 because a renderer uses 0 for "not resolved yet".
    uint32_t generation = 1;
    std::set<std::string, std::less<>> unknownLogged;
};

LayerTable& Layers() {
    static LayerTable table;
    return table;
}

// Never destroyed: a renderer may outlive static teardown order.
std::vector<Renderer*>& Active() {
    static auto* active = new std::vector<Renderer*>();
    return *active;
}

}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
    LayerTable& t = Layers();
    // Lookups fall back on Default, so it must exist. Added last, it draws on top: {"Back",
    // "Front"} gives it 2.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.emplace_back("Default");
    t.names = std::move(names);
    ++t.generation;
}

const std::vector<std::string>& SortingLayer::layers() {
    return Layers().names;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
    LayerTable& t = Layers();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return static_cast<int>(i);
    // insert succeeds once per name, so a misspelt layer is logged once.
    if (t.unknownLogged.insert(std::string(name)).second)
        spdlog::warn("render: unknown sorting layer '{}', drawn in Default", name);
    const auto def = std::find(t.names.begin(), t.names.end(), "Default");
    return static_cast<int>(def - t.names.begin());
}

Renderer::~Renderer() {
    Forget();
}

void Renderer::SetSortingLayerName(std::string name) {
    m_sortingLayerName = std::move(name);
    m_sortingLayerGeneration = 0;
}

int Renderer::sortingLayerValue() const {
    // Resolved once per name and layer table, not per frame.
    const uint32_t generation = Layers().generation;
    if (m_sortingLayerGeneration != generation) {
        m_sortingLayerValue = SortingLayer::GetLayerValueFromName(m_sortingLayerName);
        m_sortingLayerGeneration = generation;
    }
    return m_sortingLayerValue;
}

void Renderer::OnEnable() {
    // A second enable without a disable must not list the renderer twice.
    if (m_activeSlot < 0) {
        m_activeSlot = static_cast<int32_t>(Active().size());
        Active().push_back(this);
    }
    OnEnabled();
}

void Renderer::OnDisable() {
    Forget();
    OnDisabled();
}

// Fills the gap with the last entry instead of shifting: removing A from [A, B, C] leaves [C, B],
// so the list has no fixed order. Does nothing if not listed.
void Renderer::Forget() {
    if (m_activeSlot < 0) return;
    auto& active = Active();
    const size_t slot = static_cast<size_t>(m_activeSlot);
    active[slot] = active.back();
    active[slot]->m_activeSlot = static_cast<int32_t>(slot);
    active.pop_back();
    // Must come last: when this renderer is itself the last entry, the line that updates the moved
    // one writes to it.
    m_activeSlot = -1;
}

const std::vector<Renderer*>& Renderer::activeRenderers() {
    return Active();
}

}  // namespace engine
