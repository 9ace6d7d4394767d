// Engine internals: an object's world position, rotation and scale from one walk up its parents
// (Transform's own accessors walk once each).
#pragma once

#include "engine/Object.hpp"

namespace engine::render {

struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};

    static WorldPose Of(const Transform& t) {
        WorldPose a{t.localPosition, t.localRotation, t.localScale};
        for (Transform* p = t.parent(); p; p = p->parent()) {
            a.position = p->localPosition + p->localRotation * Vector3::Scale(p->localScale, a.position);
            a.rotation = p->localRotation * a.rotation;
            a.scale = Vector3::Scale(p->localScale, a.scale);
        }
        return a;
    }
    Vector3 Apply(Vector3 local) const { return position + rotation * Vector3::Scale(scale, local); }
};

}  // namespace engine::render
