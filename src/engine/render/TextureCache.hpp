// The bitmaps and textures behind each sprite, made when the sprite is drawn.
//
// Rules:
// - A Sprite owns its SpriteImage (one each, for the sprite's whole life); the image owns its
//   textures. Images with textures are counted while alive; ReleaseTextures() and
//   LiveTextureCount() are declared in RenderSystem.hpp.
// - Textures belong to one SDL_Renderer. Call ReleaseTextures() before that renderer is destroyed;
//   drawing with another renderer later makes fresh ones.
// - SVG sources are rasterised (SvgRaster.hpp) at the whole pixels they cover on screen, so the
//   renderer copies them without stretching (or at their step, for triangles: TextureFit). The art
//   is drawn at its step and resampled once, as the renderer's stretched copy of the step used to
//   show it every frame, so the picture stays as it was. A size is rasterised when the sprite has no texture
//   yet, when the nearest one would be enlarged by over a quarter, or once the sprite has been drawn
//   at that size in kSettleFrames frames in a row; a sprite that is growing or shrinking in an animation
//   meanwhile draws from the nearest texture it has (larger preferred). A sprite that gave up a size
//   for another within kAnimatingFrames is animating, and a size settles for it only after
//   kAnimatedSettleFrames: a breathing button would otherwise rasterise at every turn of its tween.
// - A sprite drawn larger than the output (a zoom) shows only the part of it the output holds: its
//   texture has at most as many pixels as the output, keeping its shape, and the renderer stretches
//   it the rest of the way. Every size past that bound is the same texture, so a zoom makes it once.
// - Bounded: a sprite keeps at most kSizesPerSprite sizes (the least recently drawn goes); a size it
//   has not drawn for kSupersededFrames while drawing another goes too (a zoom passes through a few
//   large ones), but a sprite that is not drawn at all keeps what it has, for when its screen comes
//   back. All
//   textures together at most TextureBudgetBytes(), past which the least recently drawn ones not
//   drawn in the current frame are freed. The budget is twice the textures the busiest recent frame
//   drew (so a screen never evicts what it draws itself; recent: within the last one to two stretches
//   of kBusyFrames drawn frames, so a zoom or a game end does not keep a large budget for the
//   session), within kMinTextureBudgetBytes and kTextureBudgetBytes: a small window holds a small
//   budget. Fixed-pixel sources are uploaded once
//   as they are.
// - Textures are straight alpha, ARGB8888, SDL_BLENDMODE_BLEND (every SDL renderer, the software one
//   included, supports it), linear scaling.
// - A source that cannot be drawn is logged once and then answers none for good.
// - Main thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"

namespace engine::render {

// How a sprite's texture fits the size it is drawn at: its own step (the smallest of the art's
// 2^(1/3) steps at least that large: for triangles, which sample it anyway), or exactly that size,
// resampled linearly from the step (as a stretched copy of the step showed it).
enum class TextureFit : uint8_t { Stepped, Exact };

constexpr int kSizesPerSprite = 3;
constexpr int kSettleFrames = 3;
constexpr int kAnimatingFrames = 120;
constexpr int kAnimatedSettleFrames = 30;
constexpr uint64_t kSupersededFrames = 300;
constexpr uint64_t kBusyFrames = 3600;
// About twice what the busiest screen holds at 1080 x 1920 (the lobby: some 17 MiB).
constexpr size_t kTextureBudgetBytes = size_t{32} << 20;
constexpr size_t kMinTextureBudgetBytes = size_t{8} << 20;

struct SpriteImage {
    struct Raster {
        int width = 0, height = 0;
        TextureFit fit = TextureFit::Exact;
        SDL_Texture* texture = nullptr;
        uint64_t lastFrame = 0;
    };
    // A size asked for that has no texture yet: how many frames it was asked for, and the last.
    struct Wanted {
        int width = 0, height = 0;
        TextureFit fit = TextureFit::Exact;
        int frames = 0;
        uint64_t lastFrame = 0;
    };

    // Source: SVG text, rasterised on demand, or fixed pixels.
    std::string svgText;
    std::string sourcePath;  // for log lines
    std::vector<uint32_t> fixedPixels;
    int fixedWidth = 0, fixedHeight = 0;

    std::vector<Raster> rasters;            // at most kSizesPerSprite
    std::vector<Wanted> wanted;             // at most kSizesPerSprite
    int rasterWidth = 0, rasterHeight = 0;  // size of the texture drawn last
    SDL_Texture* texture = nullptr;         // the texture drawn last
    SDL_Renderer* owner = nullptr;
    uint32_t version = 0;      // counts textures made and freed: what it draws from may have changed
    uint64_t lastEvicted = 0;  // the frame a size last gave way to another; 0: never
    bool failed = false;       // the source cannot be drawn; logged once
    int32_t liveSlot = -1;

    ~SpriteImage();
};

// The sprite's texture on `renderer` for drawing it wantedWidth x wantedHeight pixels large on an
// output of outputPixels pixels (0: no bound but the side limit). SVG; a fixed-pixel source has one
// size. None when the sprite cannot be drawn.
SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedWidth,
                           float wantedHeight, TextureFit fit = TextureFit::Exact, int64_t outputPixels = 0);

// The whole pixels a sprite drawn `wanted` pixels large is rasterised at.
int RasterSide(float wanted);

// The frame counter the cache ages textures by; the render system advances it once a frame.
void AdvanceTextureFrame();
// Bytes of textures alive, over every sprite.
size_t TextureBytes();
// The bytes textures may hold now.
size_t TextureBudgetBytes();

}  // namespace engine::render
