#include "engine/ui/UIRender.hpp"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/FrameDigest.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/TextureCache.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Mask.hpp"

namespace engine::ui {

namespace {

// 12 MiB of glyph images (and as much again in their textures) before they start afresh. A text
// that grows in a tween (the game-end score) leaves every size it passed through in the pages, so
// each game end fills another page or two; the rest are rasterised again as they are drawn.
constexpr size_t kMaxGlyphPages = 3;
// Draw lists built between two lines in the log on what drawing holds.
constexpr uint64_t kHoldingsEvery = 1800;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

// A copy drawn past the batch, told to a recording tool as the quad it covers.
void RecordRect(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color c, const UIQuad& q) {
    const float xs[4] = {dst.x, dst.x + dst.w, dst.x + dst.w, dst.x};
    const float ys[4] = {dst.y + dst.h, dst.y + dst.h, dst.y, dst.y};
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k].position = {xs[k], ys[k]};
        v[k].color = c;
        v[k].tex_coord = {q.uv[k].x, q.uv[k].y};
    }
    render::QuadBatch::Record(texture, v);
}

}  // namespace

UIRenderPass::~UIRenderPass() {
    ReleaseTextures();
}

void UIRenderPass::ReleaseTextures() {
    m_list.Clear();  // it holds sprites, which must not outlive the renderer with textures
    m_prepared = false;
    for (auto& [id, page] : m_pages)
        if (page.texture) SDL_DestroyTexture(page.texture);
    m_pages.clear();
}

void UIRenderPass::BuildDrawList(DrawList& out) {
    out.Clear();
    FontLibrary& fonts = FontLibrary::Get();
    fonts.TrimGlyphs(kMaxGlyphPages);
    static uint64_t built = 0;
    if (++built % kHoldingsEvery == 0)
        spdlog::debug("interface: sprite textures {:.1f} MiB, {} glyph pages, {} font faces ({} open)",
                      static_cast<double>(render::TextureBytes()) / (1 << 20), fonts.pages().size(),
                      fonts.faceCount(), fonts.openFaceCount());
    for (Canvas* canvas : Canvas::RootCanvases()) {
        canvas->Walk([&](const ElementState& e) {
            if (e.mask && !e.mask->showMaskGraphic()) return true;
            for (const auto& c : e.object->components()) {
                if (c.get() == e.rectTransform || c.get() == &e.object->transform()) continue;
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->isActiveAndEnabled()) continue;
                try {
                    g->Draw(out, e);
                } catch (const std::exception& ex) {
                    spdlog::error("interface: '{}' failed to draw: {}", e.object->name, ex.what());
                }
            }
            return true;
        });
    }
}

SDL_Texture* UIRenderPass::PageTextureFor(SDL_Renderer* renderer, const GlyphPage& page) {
    PageTexture& t = m_pages[page.id()];
    if (t.texture && t.owner != renderer) {
        SDL_DestroyTexture(t.texture);
        t = {};
    }
    if (!t.texture) {
        t.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      GlyphPage::kSize, GlyphPage::kSize);
        if (!t.texture) {
            spdlog::error("interface: cannot make a glyph texture: {}", SDL_GetError());
            m_pages.erase(page.id());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
        t.owner = renderer;
        t.version = page.version() + 1;  // forces the first upload
    }
    if (t.version != page.version() && page.surface()) {
        SDL_UpdateTexture(t.texture, nullptr, page.surface()->pixels, page.surface()->pitch);
        t.version = page.version();
    }
    return t.texture;
}

void UIRenderPass::Execute(SDL_Renderer* renderer, const DrawList& list, int viewWidth, int viewHeight) {
    m_stats.batches = static_cast<int>(list.batches.size());
    m_stats.quads = static_cast<int>(list.quads.size());
    m_stats.drawCalls = 0;
    if (!renderer || viewWidth <= 0 || viewHeight <= 0) return;

    // Pages that no longer exist (glyphs started afresh) give their textures back.
    if (!m_pages.empty()) {
        std::set<uint64_t> live;
        for (const auto& page : FontLibrary::Get().pages()) live.insert(page->id());
        for (auto it = m_pages.begin(); it != m_pages.end();)
            if (!live.count(it->first)) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = m_pages.erase(it);
            } else {
                ++it;
            }
    }

    // Layout works in the runtime's view pixels; the viewport may differ (a resize not yet seen).
    const Vector2 screen = ScreenSize();
    const float sx = screen.x > 0 ? static_cast<float>(viewWidth) / screen.x : 1.0f;
    const float sy = screen.y > 0 ? static_cast<float>(viewHeight) / screen.y : 1.0f;
    const float h = static_cast<float>(viewHeight);

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    render::QuadBatch batcher;
    batcher.Begin(renderer);
    bool clipOn = false;
    SDL_Rect clipNow{0, 0, 0, 0};
    for (const DrawBatch& b : list.batches) {
        if (b.count == 0) continue;
        SDL_Texture* texture = nullptr;
        if (b.texture == BatchTexture::Sprite) {
            if (!b.sprite) continue;
            texture = render::SpriteTexture(*b.sprite, renderer, static_cast<float>(b.rasterWidth) * sx,
                                            static_cast<float>(b.rasterHeight) * sy);
            if (!texture) continue;
        } else if (b.texture == BatchTexture::Glyphs) {
            if (!b.page) continue;
            texture = PageTextureFor(renderer, *b.page);
            if (!texture) continue;
        }
        // The batch's mask, within the part of the frame being drawn again.
        bool clip = b.clipped || m_damage.width > 0;
        SDL_Rect want{0, 0, 0, 0};
        if (b.clipped) {
            const int x0 = static_cast<int>(std::floor(b.clip.xMin() * sx));
            const int x1 = static_cast<int>(std::ceil(b.clip.xMax() * sx));
            const int y0 = static_cast<int>(std::floor(h - b.clip.yMax() * sy));
            const int y1 = static_cast<int>(std::ceil(h - b.clip.yMin() * sy));
            if (x1 <= x0 || y1 <= y0) continue;  // clipped away entirely
            want = {x0, y0, x1 - x0, y1 - y0};
        }
        if (m_damage.width > 0) {
            const SDL_Rect part{m_damage.x, m_damage.y, m_damage.width, m_damage.height};
            if (!b.clipped)
                want = part;
            else if (!SDL_IntersectRect(&want, &part, &want))
                continue;
        }
        if (clip) {
            if (!clipOn || want.x != clipNow.x || want.y != clipNow.y || want.w != clipNow.w ||
                want.h != clipNow.h) {
                batcher.Flush();
                SDL_RenderSetClipRect(renderer, &want);
                clipOn = true;
                clipNow = want;
            }
        } else if (clipOn) {
            batcher.Flush();
            SDL_RenderSetClipRect(renderer, nullptr);
            clipOn = false;
        }
        int texW = 0, texH = 0;
        if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &texW, &texH);
        // Drawing a part again: quads wholly outside it are left alone (their bounds were taken
        // when the list was prepared).
        const bool cull = m_damage.width > 0 && &list == &m_list && m_marks.size() == list.quads.size();
        for (size_t i = b.first; i < b.first + b.count; ++i) {
            if (cull) {
                const RectInt& m = m_marks[i].bounds;
                if (m.x >= m_damage.x + m_damage.width || m.x + m.width <= m_damage.x ||
                    m.y >= m_damage.y + m_damage.height || m.y + m.height <= m_damage.y)
                    continue;
            }
            const UIQuad& q = list.quads[i];
            const SDL_Color c{ToByte(q.color.r), ToByte(q.color.g), ToByte(q.color.b), ToByte(q.color.a)};
            if (c.a == 0) continue;
            const bool upright = q.corners[0].y == q.corners[1].y && q.corners[0].x == q.corners[3].x &&
                                 q.corners[2].x > q.corners[0].x && q.corners[2].y > q.corners[0].y &&
                                 q.uv[2].x >= q.uv[0].x && q.uv[0].y >= q.uv[2].y;
            if (upright) {
                // Upright quads on whole pixels: neighbouring slices meet without seams or blur, and
                // the renderer copies them as rectangles (far cheaper than triangles in software).
                const float x0 = std::round(q.corners[0].x * sx), x1 = std::round(q.corners[2].x * sx);
                const float y0 = std::round(h - q.corners[2].y * sy),
                            y1 = std::round(h - q.corners[0].y * sy);
                if (x1 <= x0 || y1 <= y0) continue;
                batcher.Flush();
                const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
                if (!texture) {
                    // An opaque fill needs no blending, which software renderers pay dearly for.
                    SDL_SetRenderDrawBlendMode(renderer,
                                               c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
                    SDL_RenderFillRectF(renderer, &dst);
                    RecordRect(nullptr, dst, c, q);
                    ++m_stats.drawCalls;
                    continue;
                }
                // A whole sprite is copied from a texture made at exactly the size it covers, so the
                // renderer does not stretch it every frame.
                SDL_Texture* tex = texture;
                int tw = texW, th = texH;
                if (b.texture == BatchTexture::Sprite && q.uv[0].x == 0 && q.uv[0].y == 1 && q.uv[2].x == 1 &&
                    q.uv[2].y == 0)
                    if (SDL_Texture* exact = render::SpriteTexture(*b.sprite, renderer, dst.w, dst.h)) {
                        tex = exact;
                        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
                    }
                const int u0 = static_cast<int>(std::lround(q.uv[0].x * float(tw)));
                const int u1 = static_cast<int>(std::lround(q.uv[2].x * float(tw)));
                const int v0 = static_cast<int>(std::lround(q.uv[2].y * float(th)));
                const int v1 = static_cast<int>(std::lround(q.uv[0].y * float(th)));
                if (u1 <= u0 || v1 <= v0) continue;
                const SDL_Rect src{u0, v0, u1 - u0, v1 - v0};
                SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(tex, c.a);
                SDL_RenderCopyF(renderer, tex, &src, &dst);
                RecordRect(tex, dst, c, q);
                ++m_stats.drawCalls;
                continue;
            }
            SDL_Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                v[k].position = {q.corners[k].x * sx, h - q.corners[k].y * sy};
                v[k].color = c;
                v[k].tex_coord = {q.uv[k].x, q.uv[k].y};
            }
            if (texture) {
                SDL_SetTextureColorMod(texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(texture, 255);
            } else {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            }
            batcher.Add(texture, v);
        }
    }
    batcher.Flush();
    if (clipOn) SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    m_stats.drawCalls += batcher.drawCalls();
}

uint64_t UIRenderPass::Prepare(const render::RenderContext& context) {
    BuildDrawList(m_list);
    m_prepared = true;
    m_preparedFrame = context.frame;
    render::FrameDigest d;
    d.Add(context.content);
    const Vector2 screen = ScreenSize();
    d.Add(screen);
    const float sx = screen.x > 0 ? static_cast<float>(context.content.width) / screen.x : 1.0f;
    const float sy = screen.y > 0 ? static_cast<float>(context.content.height) / screen.y : 1.0f;
    const float h = static_cast<float>(context.content.height);
    m_marks.clear();
    // Glyph pages that took glyphs or were made afresh: told apart as a whole.
    render::FrameDigest pages;
    for (const auto& page : FontLibrary::Get().pages()) {
        pages.Add(page->id());
        pages.Add(page->version());
    }
    m_pagesDigest = pages.value();
    d.Add(m_pagesDigest);
    for (const DrawBatch& b : m_list.batches) {
        render::FrameDigest key;
        key.Add(b.texture);
        key.Add(b.sprite.get());
        if (b.sprite) key.Add(b.sprite->image().version);
        key.Add(b.rasterWidth);
        key.Add(b.rasterHeight);
        key.Add(b.page);
        // A page that took new glyphs draws differently from the same quads; a page made afresh
        // may sit where an old one was.
        if (b.page) {
            key.Add(b.page->id());
            key.Add(b.page->version());
        }
        key.Add(b.clipped);
        if (b.clipped) key.Add(b.clip);
        d.Add(key.value());
        d.Add(b.count);
        for (size_t i = b.first; i < b.first + b.count; ++i) {
            const UIQuad& q = m_list.quads[i];
            render::FrameDigest one = key;
            one.Add(q);
            float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
            for (const Vector2& c : q.corners) {
                x0 = std::min(x0, c.x);
                x1 = std::max(x1, c.x);
                y0 = std::min(y0, c.y);
                y1 = std::max(y1, c.y);
            }
            // A pixel of margin: copies land on rounded pixels and filtering reaches one further.
            const int left = static_cast<int>(std::floor(x0 * sx)) - 1;
            const int right = static_cast<int>(std::ceil(x1 * sx)) + 1;
            const int top = static_cast<int>(std::floor(h - y1 * sy)) - 1;
            const int bottom = static_cast<int>(std::ceil(h - y0 * sy)) + 1;
            m_marks.push_back({{left, top, right - left, bottom - top}, one.value()});
        }
    }
    d.Bytes(m_list.quads.data(), m_list.quads.size() * sizeof(UIQuad));
    return d.value() == kAlwaysChanges ? 1 : d.value();
}

bool UIRenderPass::Damage(std::vector<RectInt>& out) const {
    if (!m_prepared || !m_drawnKnown || m_marks.size() != m_drawnMarks.size() ||
        m_pagesDigest != m_drawnPages)
        return false;
    for (size_t i = 0; i < m_marks.size(); ++i)
        if (m_marks[i].digest != m_drawnMarks[i].digest) {
            out.push_back(m_drawnMarks[i].bounds);
            out.push_back(m_marks[i].bounds);
        }
    return true;
}

void UIRenderPass::Render(const render::RenderContext& context) {
    if (!m_prepared || m_preparedFrame != context.frame) {
        m_prepared = false;
        BuildDrawList(m_list);
        m_drawnKnown = false;
    } else {
        // Drawn where it changed (or everywhere): the screen shows what was prepared.
        m_drawnMarks = m_marks;
        m_drawnPages = m_pagesDigest;
        m_drawnKnown = true;
    }
    m_damage = context.damage;
    m_stats.canvases = static_cast<int>(Canvas::RootCanvases().size());
    Execute(context.renderer, m_list, context.content.width, context.content.height);
    m_damage = {};
}

}  // namespace engine::ui
