// The world-space geometry of one frame: each renderer (sprite, line, particles) puts out one item of
// quads into the GeometrySink, and the render system sorts, culls and draws the items per camera.
//
// Rules:
// - Positions are world units; colours are 8-bit straight alpha; uv runs 0..1 over the sprite's
//   texture, (0, 0) at its top left.
// - Items refer to their sprite by plain pointer: the sink is filled and read within one frame's
//   Render, while the renderers (which hold the sprites) cannot go away.
// - The sink keeps its storage between frames (Clear does not free), so a steady frame allocates
//   nothing. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine::render {

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};
Color32 ToColor32(Color c);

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
    // Closes the item; an item without quads is dropped.
    void EndItem();

    const std::vector<GeometryItem>& items() const { return m_items; }
    const std::vector<WorldVertex>& vertices() const { return m_vertices; }

private:
    std::vector<GeometryItem> m_items;
    std::vector<WorldVertex> m_vertices;
    bool m_open = false;
};

}  // namespace engine::render
