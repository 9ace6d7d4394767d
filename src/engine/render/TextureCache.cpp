#include "engine/render/TextureCache.hpp"

#include <spdlog/spdlog.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/render/RenderSystem.hpp"
#include "engine/render/SvgRaster.hpp"

namespace engine::render {

namespace {

// Above this a sprite is drawn from a scaled-up bitmap instead: no display needs more.
constexpr int kMaxRasterSide = 2048;
constexpr int kMinRasterSide = 8;
// Drawn this much larger than the nearest bitmap, a sprite is rasterised again at once (it would
// look blurred); smaller changes wait until the size has settled.
constexpr float kGrowThreshold = 1.25f;
constexpr float kStepsPerOctave = 3;
constexpr uint64_t kTrimFrames = 600;  // frames drawn between handing free heap pages back
constexpr uint64_t kSweepFrames = 60;  // frames drawn between two looks for superseded sizes

uint64_t g_frame = 1;
size_t g_bytes = 0;
size_t g_frameBytes = 0;  // of the textures drawn in this frame
// Of the textures drawn in the busiest frame of this stretch of kBusyFrames and of the one before.
size_t g_busiestBytes = 0, g_busiestBefore = 0;

// Never destroyed: sprites held by other statics may go after it at exit.
std::vector<SpriteImage*>& LiveImages() {
    static auto* live = new std::vector<SpriteImage*>();
    return *live;
}

size_t Bytes(int w, int h) {
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
}

void TrackImage(SpriteImage& image) {
    if (image.liveSlot >= 0) return;
    image.liveSlot = static_cast<int32_t>(LiveImages().size());
    LiveImages().push_back(&image);
}

void UntrackImage(SpriteImage& image) {
    if (image.liveSlot < 0) return;
    auto& live = LiveImages();
    const size_t slot = static_cast<size_t>(image.liveSlot);
    live[slot] = live.back();
    live[slot]->liveSlot = static_cast<int32_t>(slot);
    live.pop_back();
    image.liveSlot = -1;
}

void DropRaster(SpriteImage& image, size_t index) {
    SpriteImage::Raster& r = image.rasters[index];
    if (image.texture == r.texture) {
        image.texture = nullptr;
        image.rasterWidth = image.rasterHeight = 0;
    }
    if (r.texture) SDL_DestroyTexture(r.texture);
    g_bytes -= Bytes(r.width, r.height);
    image.rasters.erase(image.rasters.begin() + static_cast<std::ptrdiff_t>(index));
    ++image.version;
    if (image.rasters.empty()) {
        image.owner = nullptr;
        UntrackImage(image);
    }
}

void DropAll(SpriteImage& image) {
    while (!image.rasters.empty()) DropRaster(image, image.rasters.size() - 1);
    image.wanted.clear();
}

// Over the budget: the least recently drawn textures go, never one drawn in this frame.
void KeepWithinBudget() {
    bool dropped = false;
    const size_t budget = TextureBudgetBytes();
    while (g_bytes > budget) {
        SpriteImage* oldest = nullptr;
        size_t index = 0;
        uint64_t frame = g_frame;
        for (SpriteImage* image : LiveImages())
            for (size_t i = 0; i < image->rasters.size(); ++i)
                if (image->rasters[i].lastFrame < frame) {
                    frame = image->rasters[i].lastFrame;
                    oldest = image;
                    index = i;
                }
        if (!oldest) break;
        DropRaster(*oldest, index);
        dropped = true;
    }
#ifdef __GLIBC__
    // Bitmaps are large blocks in the middle of the heap: hand the freed pages back, so a session
    // that passed through a screen of big art does not keep its size.
    if (dropped) malloc_trim(0);
#endif
}

// Sizes a sprite has not drawn for kSupersededFrames while it drew another since. Its newest size
// stays, so no sprite loses its last texture here.
void DropSuperseded() {
    bool dropped = false;
    for (SpriteImage* image : LiveImages()) {
        uint64_t newest = 0;
        for (const auto& r : image->rasters) newest = std::max(newest, r.lastFrame);
        for (size_t k = image->rasters.size(); k-- > 0;)
            if (image->rasters[k].lastFrame + kSupersededFrames < newest) {
                DropRaster(*image, k);
                dropped = true;
            }
    }
#ifdef __GLIBC__
    if (dropped) malloc_trim(0);
#endif
}

SDL_Texture* Use(SpriteImage& image, SpriteImage::Raster& r) {
    if (r.lastFrame != g_frame) g_frameBytes += Bytes(r.width, r.height);
    r.lastFrame = g_frame;
    image.texture = r.texture;
    image.rasterWidth = r.width;
    image.rasterHeight = r.height;
    return r.texture;
}

SpriteImage::Raster* Upload(SpriteImage& image, SDL_Renderer* renderer, const uint32_t* pixels, int w, int h,
                            TextureFit fit) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        spdlog::error("render: no {}x{} texture for {}: {}", w, h, image.sourcePath, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    image.owner = renderer;
    spdlog::debug("render: {}x{} texture for {} ({} MiB in all)", w, h, image.sourcePath,
                  (g_bytes + Bytes(w, h)) >> 20);
    // A sprite's first texture is what the frame drawing it shows; a later one changes what the
    // sprite's quads look like where they are not drawn again.
    if (!image.rasters.empty()) ++image.version;
    image.rasters.push_back({w, h, fit, tex, g_frame});
    g_bytes += Bytes(w, h);
    g_frameBytes += Bytes(w, h);
    TrackImage(image);
    return &image.rasters.back();
}

void Fail(SpriteImage& image, const std::string& why) {
    if (!image.failed) spdlog::error("render: cannot draw {}: {}", image.sourcePath, why);
    image.failed = true;
}

// Counts the frames in a row a size without a texture was asked for; true once it has settled.
bool Settled(SpriteImage& image, int w, int h, TextureFit fit, int settleFrames) {
    auto it = std::find_if(image.wanted.begin(), image.wanted.end(), [&](const SpriteImage::Wanted& x) {
        return x.width == w && x.height == h && x.fit == fit;
    });
    if (it == image.wanted.end()) {
        if (image.wanted.size() >= static_cast<size_t>(kSizesPerSprite)) {
            auto old =
                std::min_element(image.wanted.begin(), image.wanted.end(),
                                 [](const auto& a, const auto& b) { return a.lastFrame < b.lastFrame; });
            image.wanted.erase(old);
        }
        image.wanted.push_back({w, h, fit, 0, 0});
        it = image.wanted.end() - 1;
    }
    // Frames in a row: a size that an animation passes through now and then never settles.
    if (it->lastFrame != g_frame) {
        it->frames = it->lastFrame + 1 == g_frame ? it->frames + 1 : 1;
        it->lastFrame = g_frame;
    }
    return it->frames >= settleFrames;
}

}  // namespace

SpriteImage::~SpriteImage() {
    DropAll(*this);
}

int LiveTextureCount() {
    return static_cast<int>(LiveImages().size());
}

void ReleaseTextures() {
    while (!LiveImages().empty()) DropAll(*LiveImages().back());
}

void AdvanceTextureFrame() {
    g_busiestBytes = std::max(g_busiestBytes, g_frameBytes);
    g_frameBytes = 0;
    ++g_frame;
    if (g_frame % kBusyFrames == 0) {
        g_busiestBefore = g_busiestBytes;
        g_busiestBytes = 0;
        KeepWithinBudget();
    }
    if (g_frame % kSweepFrames == 0) DropSuperseded();
#ifdef __GLIBC__
    // Screens, popups and their art come and go in blocks of every size; the heap keeps the holes
    // they leave (half of it, after a few game ends). Now and then the free pages go back.
    if (g_frame % kTrimFrames == 0) malloc_trim(0);
#endif
}

size_t TextureBytes() {
    return g_bytes;
}

size_t TextureBudgetBytes() {
    const size_t busiest = std::max({g_busiestBytes, g_busiestBefore, g_frameBytes});
    return std::clamp(2 * busiest, kMinTextureBudgetBytes, kTextureBudgetBytes);
}

int RasterSide(float wanted) {
    // SDL copies to the whole pixels a rectangle's size truncates to; a hair of float error is not
    // a pixel less.
    if (!(wanted > 0)) return 1;
    return std::clamp(static_cast<int>(std::floor(wanted + 0.02f)), 1, kMaxRasterSide);
}

namespace {

// The scale that brings w x h pixels down to at most `most` pixels, keeping the shape; 1 when they
// fit (or there is no bound).
float FitPixels(float w, float h, int64_t most) {
    const double area = static_cast<double>(w) * static_cast<double>(h);
    if (most <= 0 || !(area > static_cast<double>(most))) return 1;
    return static_cast<float>(std::sqrt(static_cast<double>(most) / area));
}

// The art's own steps: the smallest size at least as large as wanted, in steps of 2^(1/3) of the
// art's own size, within the side limits and at most `most` pixels (0: no bound), keeping the art's
// shape.
void SteppedSize(const Sprite& sprite, float wantedW, float wantedH, int& w, int& h, int64_t most = 0) {
    const Vector2 nominal = sprite.pixelSize();
    float factor = std::max(wantedW / nominal.x, wantedH / nominal.y);
    factor = std::exp2(std::ceil(std::log2(factor) * kStepsPerOctave) / kStepsPerOctave);
    const float fit = FitPixels(nominal.x * factor, nominal.y * factor, most);
    factor *= fit;
    const float longest = std::max(nominal.x, nominal.y) * factor;
    if (longest > kMaxRasterSide) factor *= kMaxRasterSide / longest;
    const float shortest = std::min(nominal.x, nominal.y) * factor;
    if (shortest < kMinRasterSide) factor *= kMinRasterSide / shortest;
    // Brought down to the output's pixels, a size rounds down so it stays within them.
    auto side = [&](float n) {
        const float x = n * factor;
        return static_cast<int>(fit < 1 ? std::floor(x + 1e-3f) : std::ceil(x - 1e-3f));
    };
    w = std::clamp(side(nominal.x), 1, kMaxRasterSide);
    h = std::clamp(side(nominal.y), 1, kMaxRasterSide);
}

// The art at w x h: drawn at its step and resampled to the size, the way a stretched copy of the
// step would show it (so what is on screen stays as it was, without stretching every frame).
std::optional<std::vector<uint32_t>> Rasterise(const Sprite& sprite, int w, int h, TextureFit fit,
                                               std::string* error) {
    SpriteImage& image = sprite.image();
    if (fit == TextureFit::Stepped) return RasteriseSvg(image.svgText, w, h, error);
    int sw = 0, sh = 0;
    SteppedSize(sprite, static_cast<float>(w), static_cast<float>(h), sw, sh);
    auto stepped = RasteriseSvg(image.svgText, sw, sh, error);
    if (!stepped || (sw == w && sh == h)) return stepped;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    SDL_Surface* from =
        SDL_CreateRGBSurfaceWithFormatFrom(stepped->data(), sw, sh, 32, sw * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to =
        SDL_CreateRGBSurfaceWithFormatFrom(out.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    bool ok = from && to;
    if (ok) {
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        ok = SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
    }
    if (!ok && error) *error = std::string("could not resample the art: ") + SDL_GetError();
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace

SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedW, float wantedH,
                           TextureFit fit, int64_t outputPixels) {
    SpriteImage& image = sprite.image();
    if (image.failed || !renderer) return nullptr;
    if (image.owner && image.owner != renderer) DropAll(image);

    if (!image.fixedPixels.empty()) {
        if (image.rasters.empty() &&
            !Upload(image, renderer, image.fixedPixels.data(), image.fixedWidth, image.fixedHeight, fit))
            return nullptr;
        return Use(image, image.rasters.front());
    }

    int w = 0, h = 0;
    if (fit == TextureFit::Stepped) {
        SteppedSize(sprite, wantedW, wantedH, w, h, outputPixels);
    } else {
        // Past the output's pixels the size depends on the sprite's shape alone: one texture for
        // every step of a zoom.
        const float s = FitPixels(wantedW, wantedH, outputPixels);
        w = RasterSide(wantedW * s);
        h = RasterSide(wantedH * s);
    }
    for (auto& r : image.rasters)
        if (r.width == w && r.height == h && r.fit == fit) return Use(image, r);

    // The texture to draw from until this size has one: the largest that is not enlarged too much
    // (chosen by the sizes alone, so a frame drawn again picks what the last one did); none:
    // rasterise now.
    SpriteImage::Raster* nearest = nullptr;
    auto enlarges = [&](const SpriteImage::Raster& r) {
        return static_cast<float>(w) > static_cast<float>(r.width) * kGrowThreshold ||
               static_cast<float>(h) > static_cast<float>(r.height) * kGrowThreshold;
    };
    for (auto& r : image.rasters)
        if (!enlarges(r) && r.fit == fit &&
            (!nearest || r.width * r.height > nearest->width * nearest->height))
            nearest = &r;
    if (!nearest)
        for (auto& r : image.rasters)
            if (!enlarges(r) && (!nearest || r.width * r.height > nearest->width * nearest->height))
                nearest = &r;
    // A sprite that recently gave up a size for another is animating (a button breathing, a sparkle
    // pulsing): it rests a moment at each turn of its tween, and a bitmap made there would be thrown
    // away a few frames later. It waits much longer before a size counts as settled.
    const bool animating = image.lastEvicted != 0 && g_frame - image.lastEvicted < kAnimatingFrames;
    const bool settled = Settled(image, w, h, fit, animating ? kAnimatedSettleFrames : kSettleFrames);
    if (nearest && !settled) return Use(image, *nearest);
    // Every size slot holds a texture this frame has queued already: draw from one of those.
    size_t oldest = 0;
    for (size_t i = 1; i < image.rasters.size(); ++i)
        if (image.rasters[i].lastFrame < image.rasters[oldest].lastFrame) oldest = i;
    const bool full = image.rasters.size() >= static_cast<size_t>(kSizesPerSprite);
    if (full && image.rasters[oldest].lastFrame == g_frame) {
        if (!nearest)
            for (auto& r : image.rasters)
                if (!nearest || r.width * r.height > nearest->width * nearest->height) nearest = &r;
        return Use(image, *nearest);
    }

    std::string error;
    auto pixels = Rasterise(sprite, w, h, fit, &error);
    if (!pixels) {
        Fail(image, error);
        return nullptr;
    }
    std::erase_if(image.wanted, [&](const SpriteImage::Wanted& x) {
        return x.width == w && x.height == h && x.fit == fit;
    });
    if (full) {
        DropRaster(image, oldest);
        image.lastEvicted = g_frame;
    }
    SpriteImage::Raster* made = Upload(image, renderer, pixels->data(), w, h, fit);
    if (!made) return nullptr;
    SDL_Texture* tex = Use(image, *made);
    KeepWithinBudget();
    return tex;
}

}  // namespace engine::render
