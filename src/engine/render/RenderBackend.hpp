// Engine internals of the rendering layer, on SDL: sprite bitmaps and textures, the geometry the
// renderers put out each frame, and a batcher of textured quads. For the engine's own drawing code
// (the render system, the interface toolkit's pass); game code never includes this header.
//
// Rules:
// - Textures belong to one SDL_Renderer. Call ReleaseTextures() before that renderer is destroyed;
//   drawing with another renderer later makes fresh ones.
// - Bitmaps are straight (not premultiplied) alpha, ARGB8888, with the colour of fully transparent
//   pixels bled from their neighbours, so filtering never pulls dark fringes into edges. Textures
//   use SDL_BLENDMODE_BLEND, which every SDL renderer (the software one included) supports.
// - Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Renderer.hpp"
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
// scalable (SVG). Rasterises on first use and again when drawn over a quarter larger than the
// texture; never shrinks. None when the sprite cannot be drawn.
SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedWidth,
                           float wantedHeight);

// Rasterises SVG text at exactly width x height pixels, into straight alpha (see above).
std::optional<std::vector<uint32_t>> RasteriseSvg(const std::string& svgText, int width, int height,
                                                  std::string* error = nullptr);
// The SVG's own size in pixels (96 dpi), or none when it cannot be parsed.
std::optional<Vector2> SvgIntrinsicSize(const std::string& svgText, std::string* error = nullptr);
// Premultiplied ARGB (cairo's) to straight alpha, then bleeds colour into transparent pixels.
void UnpremultiplyAndBleed(std::vector<uint32_t>& pixels, int width, int height);
// Straight-alpha pixels: fully transparent ones take the average colour of their visible neighbours.
void BleedTransparent(std::vector<uint32_t>& pixels, int width, int height);

// Drops cached animation clips that only the cache holds (part of SpriteAtlas::UnloadUnusedAssets).
void PurgeUnusedAnimationClips();

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
Color32 ToColor32(Color c);

// The world-space geometry of one frame: per renderer an item of quads.
struct WorldVertex {
    Vector3 position;
    Color32 color;
    float u = 0, v = 0;
};

struct GeometryItem {
    int32_t layer = 0, order = 0, sequence = 0;
    uint32_t layerBit = 1;
    const Sprite* sprite = nullptr;  // none: untextured quads
    Vector2 quadWorldSize;           // the largest quad's sides, for the texture size
    Vector3 center;                  // bounding sphere, for culling
    float radius = 0;
    uint32_t firstVertex = 0, vertexCount = 0;  // 4 per quad: bottom left, bottom right, top right, top left
};

class GeometrySink {
public:
    void Clear() {
        m_items.clear();
        m_vertices.clear();
    }
    // One item per renderer; quads added until EndItem belong to it.
    void BeginItem(const Renderer& renderer, const Sprite* sprite);
    // Corners bottom left, bottom right, top right, top left; uv (u0, v0) top left, (u1, v1) bottom right.
    void AddQuad(const Vector3 corners[4], Color32 color, float u0 = 0, float v0 = 0, float u1 = 1,
                 float v1 = 1);
    void EndItem();

    const std::vector<GeometryItem>& items() const { return m_items; }
    const std::vector<WorldVertex>& vertices() const { return m_vertices; }

private:
    std::vector<GeometryItem> m_items;
    std::vector<WorldVertex> m_vertices;
    bool m_open = false;
};

// Collects SDL vertices of quads sharing a texture and draws them in one SDL_RenderGeometry call.
class QuadBatch {
public:
    void Begin(SDL_Renderer* renderer);
    // Starts a new draw call whenever the texture changes; none draws untextured, in vertex colours.
    void Add(SDL_Texture* texture, const SDL_Vertex quad[4]);
    void Flush();
    int drawCalls() const { return m_drawCalls; }
    int quads() const { return m_quads; }

private:
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    int m_drawCalls = 0;
    int m_quads = 0;
};

}  // namespace engine::render
