/*
 * Turns a sprite's size, pivot and transform into one textured quad, handed to the sink between
 * BeginItem and EndItem.
 */
#include "engine/render/SpriteRenderer.hpp"

#include "engine/render/Geometry.hpp"
#include "engine/render/WorldPose.hpp"

namespace engine {

void SpriteRenderer::BuildGeometry(render::GeometrySink& sink) {
    if (!sprite || color.a <= 0) return;
    const render::WorldPose pose = render::WorldPose::Of(transform());
    const Vector2 size = sprite->size();
    const Vector2 pivot = sprite->pivot();
    // The pivot lands on the local origin: 200 x 100 pixels at 100 per unit with pivot (0.5, 0)
    // span x -1 to 1, y 0 to 1.
    const float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    const float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    const Vector3 corners[4] = {pose.Apply({x0, y0, 0}), pose.Apply({x1, y0, 0}), pose.Apply({x1, y1, 0}),
                                pose.Apply({x0, y1, 0})};
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    sink.BeginItem(*this, sprite.get());
    sink.AddQuad(corners, render::ToColor32(color), u0, v0, u1, v1);
    sink.EndItem();
}

}  // namespace engine
