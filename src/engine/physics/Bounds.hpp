// An axis-aligned box in world space, as colliders report their extent.
#pragma once

#include "engine/Math.hpp"

namespace engine {

struct Bounds {
    Vector3 center{};
    Vector3 extents{};  // half the size on each axis

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const {
        const Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
};

}  // namespace engine
