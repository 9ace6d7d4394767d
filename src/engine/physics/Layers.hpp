// Named layers, shared by the 3D and the 2D world.
//
// A GameObject's `layer` is a number 0..31; a layer mask is a 32-bit set of layers (bit n = layer n).
// The table starts with "Default" = 0, "UI" = 5, "Object" = 8 and "Wall" = 9; more names may be given
// to free numbers at start-up (SetLayerName). Objects on every pair of layers collide unless
// Physics::IgnoreLayerCollision / Physics2D::IgnoreLayerCollision says otherwise. Queries take a mask
// and only see colliders whose object's layer is in it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;
    static constexpr int kObject = 8;
    static constexpr int kWall = 9;
    static constexpr int kEverything = -1;

    int value = kEverything;

    // The number of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" for a number without one (or out of range).
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names are left out (and logged).
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names a free layer number; false (and a log line) when the number is out of range, the name is
    // empty or already used by another layer.
    static bool SetLayerName(int layer, std::string name);

    static constexpr bool Contains(int mask, int layer) {
        return layer >= 0 && layer < kLayerCount && ((static_cast<uint32_t>(mask) >> layer) & 1u) != 0;
    }
};

}  // namespace engine
