#include "engine/render/QuadBatch.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
std::vector<RecordedQuad>* g_recorder = nullptr;
}  // namespace

void QuadBatch::SetRecorder(std::vector<RecordedQuad>* recorder) {
    g_recorder = recorder;
}

void QuadBatch::Record(SDL_Texture* texture, const SDL_Vertex quad[4]) {
    if (!g_recorder) return;
    RecordedQuad& r = g_recorder->emplace_back();
    r.texture = texture;
    std::copy(quad, quad + 4, r.vertices);
}

void QuadBatch::Begin(SDL_Renderer* renderer) {
    m_renderer = renderer;
    m_texture = nullptr;
    m_vertices.clear();
    m_drawCalls = 0;
    m_quads = 0;
}

void QuadBatch::Add(SDL_Texture* texture, const SDL_Vertex quad[4]) {
    if (texture != m_texture) {
        Flush();
        m_texture = texture;
    }
    Record(texture, quad);
    m_vertices.insert(m_vertices.end(), quad, quad + 4);
    // SDL's software renderer draws an upright rectangle as a scaled copy, which cannot turn a
    // texture: a quad turned by 90 or 270 degrees (its u edge vertical) comes out mirrored. A
    // hundredth of a pixel off upright sends it down the triangle path, which maps it right.
    if (texture) {
        SDL_Vertex* q = &m_vertices[m_vertices.size() - 4];
        if (std::fabs(q[1].position.x - q[0].position.x) < 1e-3f && q[1].tex_coord.x != q[0].tex_coord.x)
            q[1].position.x += 0.01f;
    }
    ++m_quads;
}

void QuadBatch::Flush() {
    if (m_vertices.empty() || !m_renderer) return;
    const size_t quads = m_vertices.size() / 4;
    // The index pattern is the same for every batch: grow it once, reuse it after.
    while (m_indices.size() < quads * 6) {
        const int b = static_cast<int>(m_indices.size() / 6) * 4;
        for (int i : {0, 1, 2, 0, 2, 3}) m_indices.push_back(b + i);
    }
    SDL_RenderGeometry(m_renderer, m_texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(quads * 6));
    ++m_drawCalls;
    m_vertices.clear();
}

}  // namespace engine::render
