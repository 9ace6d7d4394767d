// Engine internals: the renderers read an object's world pose once per draw (see engine::WorldPose,
// next to Transform, where the parent chain is composed).
#pragma once

#include "engine/Object.hpp"

namespace engine::render {

using engine::WorldPose;

}  // namespace engine::render
