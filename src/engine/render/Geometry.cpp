/*
 * Collects quads into one shared vertex array, with an item per renderer describing its slice of
 * it. The order is BeginItem, any number of AddQuad calls, then EndItem, which closes the slice
 * and computes its bounds.
 */
#include "engine/render/Geometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

Color32 ToColor32(Color c) {
    // Rounds to the nearest step: 0.5 becomes 127.5 and so 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void GeometrySink::BeginItem(const Renderer& renderer, const Sprite* sprite) {
    m_open = true;
    GeometryItem item;
    item.layer = renderer.sortingLayerValue();
    item.order = renderer.sortingOrder;
    item.sequence = renderer.GetInstanceID();
    const int layer = renderer.gameObject().layer;
    // Shifting by 32 or more is undefined, so a layer outside 0..31 gets no bit and matches no
    // mask.
    item.layerBit = layer >= 0 && layer < 32 ? (1u << layer) : 0u;
    item.sprite = sprite;
    item.firstVertex = static_cast<uint32_t>(m_vertices.size());
    m_items.push_back(item);
}

void GeometrySink::AddQuad(const Vector3 c[4], Color32 color, float u0, float v0, float u1, float v1) {
    if (!m_open) return;
    m_vertices.push_back({c[0], color, u0, v1});
    m_vertices.push_back({c[1], color, u1, v1});
    m_vertices.push_back({c[2], color, u1, v0});
    m_vertices.push_back({c[3], color, u0, v0});
    GeometryItem& item = m_items.back();
    const float w = (c[1] - c[0]).Length(), h = (c[3] - c[0]).Length();
    // Keeps the largest width and height separately: quads of 2x1 and 1x3 give 2x3.
    item.quadWorldSize = {std::max(item.quadWorldSize.x, w), std::max(item.quadWorldSize.y, h)};
}

void GeometrySink::EndItem() {
    if (!m_open) return;
    m_open = false;
    GeometryItem& item = m_items.back();
    item.vertexCount = static_cast<uint32_t>(m_vertices.size()) - item.firstVertex;
    if (item.vertexCount == 0) {
        // An item without quads is dropped, so stored closed items have at least one vertex.
        m_items.pop_back();
        return;
    }
    Vector3 lo = m_vertices[item.firstVertex].position, hi = lo;
    for (uint32_t i = item.firstVertex; i < item.firstVertex + item.vertexCount; ++i) {
        const Vector3 p = m_vertices[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    item.center = (lo + hi) * 0.5f;
    // Half the box's diagonal, so the sphere holds every vertex: a flat 3x4 quad gives 2.5.
    item.radius = (hi - lo).Length() * 0.5f;
}

}  // namespace engine::render
