// The bitmap and texture behind each sprite, made when the sprite is first drawn.
//
// Rules:
// - A Sprite owns its SpriteImage (one each, for the sprite's whole life); the image owns its
//   texture. Textures are counted while alive; ReleaseTextures() and LiveTextureCount() are declared
//   in RenderSystem.hpp.
// - Textures belong to one SDL_Renderer. Call ReleaseTextures() before that renderer is destroyed;
//   drawing with another renderer later makes fresh ones.
// - SVG sources are rasterised (SvgRaster.hpp) at the size they are drawn, in pixels, and again,
//   larger, when drawn over a quarter larger than the texture; a texture never shrinks. Fixed-pixel
//   sources are uploaded once as they are.
// - Textures are straight alpha, ARGB8888, SDL_BLENDMODE_BLEND (every SDL renderer, the software one
//   included, supports it), linear scaling.
// - A source that cannot be drawn is logged once and then answers none for good.
// - Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace engine::render {

struct SpriteImage {
    // Source: SVG text, rasterised on demand, or fixed pixels.
    std::string svgText;
    std::string sourcePath;  // for log lines
    std::vector<uint32_t> fixedPixels;
    int fixedWidth = 0, fixedHeight = 0;

    int rasterWidth = 0, rasterHeight = 0;  // size of the current texture
    SDL_Texture* texture = nullptr;
    SDL_Renderer* owner = nullptr;
    bool failed = false;  // the source cannot be drawn; logged once
    int32_t liveSlot = -1;

    ~SpriteImage();
};

// The sprite's texture on `renderer`, with at least the wanted size in pixels where the source is
// scalable (SVG). None when the sprite cannot be drawn.
SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedWidth,
                           float wantedHeight);

}  // namespace engine::render
