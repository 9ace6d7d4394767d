/*
 * Keeps the layer names and turns them into layer numbers and bit masks. Lookups and renames share
 * one table, built on first use with four names filled in. SetLayerName keeps names unique, so a
 * name leads to one layer.
 */
#include "engine/physics/Layers.hpp"

#include <spdlog/spdlog.h>

#include <array>

namespace engine {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
    static std::array<std::string, LayerMask::kLayerCount> names = [] {
        std::array<std::string, LayerMask::kLayerCount> n;
        n[LayerMask::kDefault] = "Default";
        n[LayerMask::kUI] = "UI";
        n[LayerMask::kObject] = "Object";
        n[LayerMask::kWall] = "Wall";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        const int layer = NameToLayer(n);
        if (layer < 0) {
            spdlog::warn("LayerMask::GetMask: no layer is named '{}'", n);
            continue;
        }
        // Layers 0 and 3 give 1 | 8 = 9. Unknown names are skipped, so the mask still covers the
        // rest.
        mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount || name.empty()) {
        spdlog::error("LayerMask::SetLayerName: layer {} '{}' is not a valid layer", layer, name);
        return false;
    }
    const int existing = NameToLayer(name);
    // Giving a layer the name it already has is allowed.
    if (existing >= 0 && existing != layer) {
        spdlog::error("LayerMask::SetLayerName: '{}' already names layer {}", name, existing);
        return false;
    }
    Names()[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

}  // namespace engine
