#include "engine/render/QuadBatch.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

std::vector<RecordedQuad>* g_recorder = nullptr;

// Moves each end of the edge a-b that lies outside [lo, hi] on `axis` onto the bound, its texture
// coordinates and colour taken from the same point of the edge.
void CutEdge(SDL_Vertex& a, SDL_Vertex& b, float SDL_FPoint::*axis, float lo, float hi) {
    const SDL_Vertex from = a, to = b;
    const float span = to.position.*axis - from.position.*axis;
    if (span == 0) return;
    auto at = [&](SDL_Vertex& v, float bound) {
        const float t = (bound - from.position.*axis) / span;
        v.position.*axis = bound;
        v.tex_coord.x = from.tex_coord.x + (to.tex_coord.x - from.tex_coord.x) * t;
        v.tex_coord.y = from.tex_coord.y + (to.tex_coord.y - from.tex_coord.y) * t;
        auto mix = [t](Uint8 x, Uint8 y) {
            return static_cast<Uint8>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
        };
        v.color = {mix(from.color.r, to.color.r), mix(from.color.g, to.color.g),
                   mix(from.color.b, to.color.b), mix(from.color.a, to.color.a)};
    };
    for (SDL_Vertex* v : {&a, &b}) {
        const float p = v->position.*axis;
        if (p < lo) at(*v, lo);
        if (p > hi) at(*v, hi);
    }
}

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
    m_outputW = m_outputH = 0;
    m_viewW = m_viewH = 0;
    if (renderer) {
        SDL_GetRendererOutputSize(renderer, &m_outputW, &m_outputH);
        SDL_Rect view;
        SDL_RenderGetViewport(renderer, &view);
        m_viewW = view.w;
        m_viewH = view.h;
    }
}

void QuadBatch::Add(SDL_Texture* texture, const SDL_Vertex quad[4]) {
    Record(texture, quad);
    ++m_quads;
    if (texture != m_texture) {
        Flush();
        m_texture = texture;
    }
    m_vertices.insert(m_vertices.end(), quad, quad + 4);
    SDL_Vertex* q = &m_vertices[m_vertices.size() - 4];
    // A quad within a thousandth of a pixel of upright is made exactly upright, so the software
    // renderer recognises it as a rectangle.
    auto snap = [](float& a, float b) {
        if (std::fabs(a - b) < 1e-3f) a = b;
    };
    snap(q[1].position.y, q[0].position.y);
    snap(q[2].position.y, q[3].position.y);
    snap(q[3].position.x, q[0].position.x);
    snap(q[2].position.x, q[1].position.x);
    snap(q[1].position.x, q[0].position.x);
    snap(q[3].position.y, q[0].position.y);
    snap(q[2].position.x, q[3].position.x);
    snap(q[2].position.y, q[1].position.y);
    // An upright quad goes out on whole pixels, at the pixel its triangles would have started on and
    // as wide as its texture is rasterised (the software renderer truncates a rectangle's corner and
    // size, which would shift it by up to a pixel and stretch it by one).
    const bool upright = q[1].position.y == q[0].position.y && q[2].position.y == q[3].position.y &&
                         q[3].position.x == q[0].position.x && q[2].position.x == q[1].position.x;
    if (upright) {
        auto place = [](float& a, float& b) {
            const float lo = std::min(a, b), size = std::fabs(b - a);
            const float start = std::round(lo), end = start + std::floor(size + 0.02f);
            if (a <= b) {
                a = start;
                b = end;
            } else {
                b = start;
                a = end;
            }
        };
        place(q[0].position.x, q[1].position.x);
        place(q[0].position.y, q[3].position.y);
        q[3].position.x = q[0].position.x;
        q[2].position.x = q[1].position.x;
        q[1].position.y = q[0].position.y;
        q[2].position.y = q[3].position.y;
        // Far beyond the screen: cut to a screen's width and height around it (whole pixels still).
        // Stretched and past the viewport at all: cut to the viewport. Only a quad that leaves the
        // viewport is asked whether it is stretched; most never do.
        auto beyond = [](float a, float b, float lo, float hi) {
            return std::min(a, b) < lo || std::max(a, b) > hi;
        };
        bool toView = false;
        if (texture && m_viewW > 0 && m_viewH > 0 &&
            (beyond(q[0].position.x, q[1].position.x, 0, static_cast<float>(m_viewW)) ||
             beyond(q[0].position.y, q[3].position.y, 0, static_cast<float>(m_viewH)))) {
            int tw = 0, th = 0;
            SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
            toView = std::fabs(std::fabs(q[1].tex_coord.x - q[0].tex_coord.x) * static_cast<float>(tw) -
                               std::fabs(q[1].position.x - q[0].position.x)) > 0.5f ||
                     std::fabs(std::fabs(q[3].tex_coord.y - q[0].tex_coord.y) * static_cast<float>(th) -
                               std::fabs(q[3].position.y - q[0].position.y)) > 0.5f;
        }
        const float margin = toView ? 0.0f : static_cast<float>(std::max(m_outputW, m_outputH));
        const float loX = -margin, hiX = static_cast<float>(toView ? m_viewW : m_outputW) + margin;
        const float loY = -margin, hiY = static_cast<float>(toView ? m_viewH : m_outputH) + margin;
        if ((toView || margin > 0) && (beyond(q[0].position.x, q[1].position.x, loX, hiX) ||
                                       beyond(q[0].position.y, q[3].position.y, loY, hiY))) {
            CutEdge(q[0], q[1], &SDL_FPoint::x, loX, hiX);
            CutEdge(q[3], q[2], &SDL_FPoint::x, loX, hiX);
            CutEdge(q[0], q[3], &SDL_FPoint::y, loY, hiY);
            CutEdge(q[1], q[2], &SDL_FPoint::y, loY, hiY);
        }
    }
    // SDL's software renderer draws an upright rectangle as a scaled copy, which cannot turn a
    // texture: a quad turned by 90 or 270 degrees (its u edge vertical) comes out mirrored. A
    // hundredth of a pixel off upright sends it down the triangle path, which maps it right.
    if (texture && q[1].position.x == q[0].position.x && q[1].tex_coord.x != q[0].tex_coord.x)
        q[1].position.x += 0.01f;
}

void QuadBatch::Flush() {
    if (m_vertices.empty() || !m_renderer) return;
    const size_t quads = m_vertices.size() / 4;
    // The index pattern is the same for every batch: grow it once, reuse it after.
    while (m_indices.size() < quads * 6) {
        const int b = static_cast<int>(m_indices.size() / 6) * 4;
        for (int i : {0, 1, 3, 1, 2, 3}) m_indices.push_back(b + i);
    }
    SDL_RenderGeometry(m_renderer, m_texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(quads * 6));
    ++m_drawCalls;
    m_vertices.clear();
}

}  // namespace engine::render
