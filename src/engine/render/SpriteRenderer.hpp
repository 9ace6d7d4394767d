// Draws one sprite at its object's transform: position, rotation and scale, tinted by color (its
// alpha fades the sprite), mirrored by flipX / flipY about the sprite's pivot. A renderer without a
// sprite, or with a fully transparent color, draws nothing.
#pragma once

#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class SpriteRenderer final : public Renderer {
public:
    SpritePtr sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    void BuildGeometry(render::GeometrySink& sink) override;
};

}  // namespace engine
