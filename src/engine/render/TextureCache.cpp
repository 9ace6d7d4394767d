#include "engine/render/TextureCache.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.hpp"
#include "engine/render/SvgRaster.hpp"

namespace engine::render {

namespace {

// Above this a sprite is drawn from a scaled-up bitmap instead: no display needs more.
constexpr int kMaxRasterSide = 2048;
constexpr int kMinRasterSide = 8;
// Re-rasterise only when drawn this much larger than the bitmap, and then in steps of 2^(1/3),
// so a fruit growing in makes a handful of bitmaps, not one per frame.
constexpr float kGrowThreshold = 1.25f;
constexpr float kStepsPerOctave = 3;

// Never destroyed: sprites held by other statics may go after it at exit.
std::vector<SpriteImage*>& LiveImages() {
    static auto* live = new std::vector<SpriteImage*>();
    return *live;
}

void TrackTexture(SpriteImage& image) {
    if (image.liveSlot >= 0) return;
    image.liveSlot = static_cast<int32_t>(LiveImages().size());
    LiveImages().push_back(&image);
}

void DropTexture(SpriteImage& image) {
    if (image.texture) SDL_DestroyTexture(image.texture);
    image.texture = nullptr;
    image.owner = nullptr;
    image.rasterWidth = image.rasterHeight = 0;
    if (image.liveSlot < 0) return;
    auto& live = LiveImages();
    const size_t slot = static_cast<size_t>(image.liveSlot);
    live[slot] = live.back();
    live[slot]->liveSlot = static_cast<int32_t>(slot);
    live.pop_back();
    image.liveSlot = -1;
}

bool Upload(SpriteImage& image, SDL_Renderer* renderer, const uint32_t* pixels, int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        spdlog::error("render: no {}x{} texture for {}: {}", w, h, image.sourcePath, SDL_GetError());
        return false;
    }
    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    DropTexture(image);
    image.texture = tex;
    image.owner = renderer;
    image.rasterWidth = w;
    image.rasterHeight = h;
    TrackTexture(image);
    return true;
}

void Fail(SpriteImage& image, const std::string& why) {
    if (!image.failed) spdlog::error("render: cannot draw {}: {}", image.sourcePath, why);
    image.failed = true;
}

}  // namespace

SpriteImage::~SpriteImage() {
    DropTexture(*this);
}

int LiveTextureCount() {
    return static_cast<int>(LiveImages().size());
}

void ReleaseTextures() {
    while (!LiveImages().empty()) DropTexture(*LiveImages().back());
}

SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedW, float wantedH) {
    SpriteImage& image = sprite.image();
    if (image.failed || !renderer) return nullptr;
    if (image.texture && image.owner != renderer) DropTexture(image);

    if (!image.fixedPixels.empty()) {
        if (!image.texture)
            Upload(image, renderer, image.fixedPixels.data(), image.fixedWidth, image.fixedHeight);
        return image.texture;
    }

    if (!(wantedW > 0)) wantedW = 1;
    if (!(wantedH > 0)) wantedH = 1;
    if (image.texture && wantedW <= static_cast<float>(image.rasterWidth) * kGrowThreshold &&
        wantedH <= static_cast<float>(image.rasterHeight) * kGrowThreshold)
        return image.texture;

    const Vector2 nominal = sprite.pixelSize();
    float factor = std::max(wantedW / nominal.x, wantedH / nominal.y);
    factor = std::exp2(std::ceil(std::log2(factor) * kStepsPerOctave) / kStepsPerOctave);
    if (image.texture) factor = std::max(factor, static_cast<float>(image.rasterWidth) / nominal.x);
    const float longest = std::max(nominal.x, nominal.y) * factor;
    if (longest > kMaxRasterSide) factor *= kMaxRasterSide / longest;
    const float shortest = std::min(nominal.x, nominal.y) * factor;
    if (shortest < kMinRasterSide) factor *= kMinRasterSide / shortest;
    const int w = std::clamp(static_cast<int>(std::ceil(nominal.x * factor - 1e-3f)), 1, kMaxRasterSide);
    const int h = std::clamp(static_cast<int>(std::ceil(nominal.y * factor - 1e-3f)), 1, kMaxRasterSide);
    if (image.texture && w <= image.rasterWidth && h <= image.rasterHeight) return image.texture;

    std::string error;
    auto pixels = RasteriseSvg(image.svgText, w, h, &error);
    if (!pixels) {
        Fail(image, error);
        return nullptr;
    }
    Upload(image, renderer, pixels->data(), w, h);
    return image.texture;
}

}  // namespace engine::render
