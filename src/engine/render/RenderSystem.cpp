/*
 * Draws a frame from one list of steps, cameras and passes sorted by depth, over world geometry
 * gathered once per frame and shared by the cameras. FrameChanged builds that list and geometry
 * early, hashes them and compares the result with the frame drawn last; the Render after it draws
 * what was built, while a Render without it builds for itself. If the output keeps its pixels and
 * only passes changed, the steps run once for each damaged rectangle under a clip. The steps hold
 * plain pointers, so cameras and passes must stay alive from the build until Render returns.
 */
#include "engine/render/RenderSystem.hpp"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Camera.hpp"
#include "engine/render/FrameDigest.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/Renderer.hpp"

namespace engine::render {

namespace {
// Not owned. The newest RenderSystem sets it, and a destructor clears it only if it still points
// to that object.
RenderSystem* g_current = nullptr;

SDL_Color ToSdl(Color32 c) {
    return {c.r, c.g, c.b, c.a};
}

// The smallest rectangle covering both: {0,0,10,10} and {20,5,10,10} give {0,0,30,15}. An empty
// rectangle still stretches the result to its corner, so callers drop empty ones first.
RectInt Union(const RectInt& a, const RectInt& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Widened before multiplying, since the product of two ints can overflow an int.
int64_t Area(const RectInt& r) {
    return static_cast<int64_t>(r.width) * r.height;
}

// Rectangles whose union costs little more than the two become one; past a few, the rest are folded
// together whatever it costs (each rectangle is one more pass over everything drawn).
void MergeDamage(std::vector<RectInt>& rects) {
    constexpr size_t kMaxParts = 6;
    while (rects.size() > 1) {
        // The pair whose union adds the least area (overlapping pairs add none or less).
        size_t bi = 0, bj = 1;
        // Starts above any real cost, so the first pair is taken; the strict comparison below then
        // keeps the earliest pair on a tie.
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // Pixels that would be redrawn needlessly. Two 10x10 squares side by side add 0,
                // with a gap of 10 between them 300 - 200 = 100, and two identical ones -100.
                const int64_t added = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
                if (added < best) {
                    best = added;
                    bi = i;
                    bj = j;
                }
            }
        // Cheap means at most a quarter of the two areas together. For two 10x10 squares the limit
        // is 50: a gap of 2 adds 20 and they merge, a gap of 10 adds 100 and they stay apart
        // unless there are more than six rectangles.
        const bool cheap = best <= (Area(rects[bi]) + Area(rects[bj])) / 4;
        if (!cheap && rects.size() <= kMaxParts) return;
        rects[bi] = Union(rects[bi], rects[bj]);
        // bj is greater than bi, so erasing it does not move the merged rectangle. Each turn
        // removes one entry, which is why the loop ends.
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

}  // namespace

// Working state of a frame. Build fills steps and sink, Digest and DrawCamera read them; visible
// and batch are scratch space that each camera starts afresh, kept here so their memory can be
// reused.
struct RenderSystem::Impl {
    struct Pass {
        IRenderPass* pass;
        float depth;
        uint32_t sequence;
    };
    // One step of the frame: a camera or a pass, in depth order.
    struct Step {
        // Exactly one of camera and pass is set, matching kind.
        float depth;
        int kind;  // 0 camera, 1 pass
        uint32_t sequence;
        Camera* camera;
        IRenderPass* pass;
    };
    std::vector<Pass> passes;
    // Only counts up, so a pass added again sorts behind the others of its depth.
    uint32_t passSequence = 0;
    std::vector<Step> steps;
    GeometrySink sink;
    // Indices into the sink's items that the current camera sees, in drawing order.
    std::vector<uint32_t> visible;
    QuadBatch batch;

    void Build();
    uint64_t Digest(const RenderContext& ctx, uint64_t& world);
    void DrawCamera(Camera& camera, const RenderContext& ctx, RenderStats& stats);
};

RenderSystem::RenderSystem() : m_impl(std::make_unique<Impl>()) {
    RegisterRenderComponents();
    if (g_current) spdlog::warn("render: a second RenderSystem replaces the first as current");
    g_current = this;
}

// The check matters when a newer system has taken over: destroying the older one must not unset
// the newer.
RenderSystem::~RenderSystem() {
    if (g_current == this) g_current = nullptr;
}

RenderSystem* RenderSystem::Current() {
    return g_current;
}

// Removing first means a pass is registered at most once: adding it again gives it the new depth
// and the last place among equals. A null pass is ignored.
void RenderSystem::AddPass(IRenderPass* pass, float depth) {
    if (!pass) return;
    RemovePass(pass);
    m_impl->passes.push_back({pass, depth, m_impl->passSequence++});
}

// Steps already built are not touched, so a pass removed between FrameChanged and its Render is
// still drawn and must live until then.
void RenderSystem::RemovePass(IRenderPass* pass) {
    std::erase_if(m_impl->passes, [pass](const Impl::Pass& p) { return p.pass == pass; });
}

void RenderSystem::ReleaseTextures() {
    // Qualified so that the free function is called; the bare name would find this method and
    // recurse.
    render::ReleaseTextures();
}

// Gathers the geometry, then the sorted steps. It walks the live list of active renderers, so
// BuildGeometry must not enable, disable or destroy a renderer.
void RenderSystem::Impl::Build() {
    sink.Clear();
    for (Renderer* r : Renderer::activeRenderers()) {
        // Caught per renderer, so one that throws does not keep the others from building.
        try {
            r->BuildGeometry(sink);
        } catch (const std::exception& e) {
            spdlog::error("render: '{}' failed to draw: {}", r->gameObject().name, e.what());
        }
    }
    steps.clear();
    // Numbers cameras by their place in the camera list, passes by the order added. The two counts
    // never meet in the sort, because kind is compared before them.
    uint32_t seq = 0;
    for (Camera* c : Camera::allCameras()) steps.push_back({c->depth, 0, seq++, c, nullptr});
    for (const auto& p : passes) steps.push_back({p.depth, 1, p.sequence, nullptr, p.pass});
    // std::sort does not keep equal elements in order, so the sequence settles ties. A pass at
    // infinite depth lands behind cameras of finite depth.
    std::sort(steps.begin(), steps.end(), [](const Impl::Step& a, const Impl::Step& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.sequence < b.sequence;
    });
}

// Hashes what the frame would show. The world part (cameras and geometry) is hashed apart and
// handed back, so FrameChanged can tell a change in the world from one in the passes.
// kAlwaysChanges is 0, so a real hash that happens to be 0 is returned as 1.
uint64_t RenderSystem::Impl::Digest(const RenderContext& ctx, uint64_t& world) {
    FrameDigest d, w;
    d.Add(ctx.renderer);
    d.Add(ctx.content);
    const float W = static_cast<float>(ctx.content.width), H = static_cast<float>(ctx.content.height);
    bool always = false;
    for (const Step& step : steps) {
        if (step.camera) {
            const Camera& c = *step.camera;
            w.Add(c.PixelRectFor(W, H));
            w.Add(c.transform().position());
            w.Add(c.transform().rotation());
            w.Add(c.orthographicSize);
            w.Add(c.backgroundColor);
            w.Add(c.clearFlags);
            w.Add(c.cullingMask);
            w.Add(c.nearClipPlane);
            w.Add(c.farClipPlane);
        } else {
            // Stays at this value if Prepare throws, which forces the frame to be drawn.
            uint64_t pass = IRenderPass::kAlwaysChanges;
            try {
                pass = step.pass->Prepare(ctx);
            } catch (const std::exception& e) {
                spdlog::error("render: a pass threw while preparing: {}", e.what());
            }
            // Remembered rather than returned at once, so the remaining passes still get their
            // Prepare before Render.
            always = always || pass == IRenderPass::kAlwaysChanges;
            d.Add(pass);
        }
    }
    for (const GeometryItem& it : sink.items()) {
        w.Add(it.sprite);
        // The pointer alone would miss an image whose pixels were changed in place.
        if (it.sprite) w.Add(it.sprite->image().version);
        w.Add(it.layer);
        w.Add(it.order);
        w.Add(it.sequence);
        w.Add(it.layerBit);
    }
    const auto& v = sink.vertices();
    w.Bytes(v.data(), v.size() * sizeof(WorldVertex));
    world = w.value();
    d.Add(world);
    // Never equal to a frame drawn before: the frame is drawn.
    return always ? IRenderPass::kAlwaysChanges : (d.value() == IRenderPass::kAlwaysChanges ? 1 : d.value());
}

// Builds and hashes the next frame, then works out whether part of it is enough. An empty m_damage
// afterwards means the whole view.
bool RenderSystem::FrameChanged(const RenderContext& context) {
    RenderContext ctx = context;
    // The number Render will use too, since m_framesDrawn grows only when a frame is drawn; a pass
    // can thus match its Prepare with its Render.
    ctx.frame = m_framesDrawn + 1;
    Impl& im = *m_impl;
    im.Build();
    m_preparedDigest = im.Digest(ctx, m_preparedWorld);
    m_prepared = true;
    const bool changed =
        !m_drawnValid || m_preparedDigest == IRenderPass::kAlwaysChanges || m_preparedDigest != m_drawnDigest;
    // Only the passes changed: redraw the parts they say changed, if they can say.
    m_damage.clear();
    // A partial redraw needs the old pixels still in place and still right: output retained, last
    // frame known, and world, view and renderer unchanged.
    if (changed && m_retained && m_drawnValid && m_preparedDigest != IRenderPass::kAlwaysChanges &&
        m_preparedWorld == m_drawnWorld && ctx.content == m_last.content && ctx.renderer == m_last.renderer) {
        bool known = true;
        // Once one pass cannot tell, the rest are not asked, and the rectangles gathered so far
        // are thrown away for a full redraw.
        for (const auto& p : im.passes) known = known && p.pass->Damage(m_damage);
        if (!known) m_damage.clear();
        // Clipped to the view, and merged into a few rectangles (each is a pass over everything).
        for (RectInt& r : m_damage) {
            // In a 100x25 view {-5,10,20,20} becomes {0,10,15,15}; one wholly outside ends with a
            // width or height of 0.
            const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
            const int x1 = std::min(r.x + r.width, ctx.content.width);
            const int y1 = std::min(r.y + r.height, ctx.content.height);
            r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        if (known) {
            // Must come before merging, as an empty rectangle would widen a union.
            std::erase_if(m_damage, [](const RectInt& r) { return r.width <= 0 || r.height <= 0; });
            MergeDamage(m_damage);
            // An empty list would mean redrawing everything, so a single pixel keeps the frame
            // partial.
            if (m_damage.empty()) m_damage.push_back({0, 0, 1, 1});  // changed where nothing shows
        }
    }
    return changed;
}

// The bounds enclose all the parts and may cover pixels that none of them redraws. They are left
// untouched when the answer is false.
bool RenderSystem::PartialFrame(RectInt* bounds) const {
    if (!m_prepared || m_damage.empty()) return false;
    if (bounds) {
        RectInt u = m_damage.front();
        for (const RectInt& r : m_damage) u = Union(u, r);
        *bounds = u;
    }
    return true;
}

// Draws the prepared frame, or builds one if FrameChanged did not run since the last Render.
void RenderSystem::Render(const RenderContext& context) {
    RenderContext ctx = context;
    ctx.frame = m_framesDrawn + 1;
    // Stored before drawing, so a pass that takes a screenshot during its own Render gets this
    // frame's rectangle.
    m_last = ctx;
    m_stats = {};
    const bool prepared = m_prepared;
    // Used up even if the next check returns early: what was built serves one Render at most.
    m_prepared = false;
    if (!ctx.renderer || ctx.content.width <= 0 || ctx.content.height <= 0) return;
    Impl& im = *m_impl;
    AdvanceTextureFrame();
    std::vector<RectInt>& parts = m_parts;  // kept between frames: a steady frame allocates nothing
    parts.clear();
    if (prepared) {
        m_drawnDigest = m_preparedDigest;
        m_drawnWorld = m_preparedWorld;
        m_drawnValid = m_preparedDigest != IRenderPass::kAlwaysChanges;
        parts.assign(m_damage.begin(), m_damage.end());
        m_damage.clear();
    } else {
        // Prepare is not called on this path, so a pass must be able to render without it;
        // ctx.frame tells it that its last Prepare was for another frame.
        im.Build();
        m_drawnValid = false;  // not known: the next FrameChanged draws
        m_damage.clear();
    }
    ++m_framesDrawn;
    // A part of width 0 stands for the whole view, so the loop below runs at least once.
    if (parts.empty()) parts.push_back({});  // no damage: all of it

    const SDL_Rect content{ctx.content.x, ctx.content.y, ctx.content.width, ctx.content.height};
    for (const RectInt& part : parts) {
        RenderContext c = ctx;
        c.damage = part;
        for (const Impl::Step& step : im.steps) {
            // Set again for each step because the one before may have moved it. The viewport goes
            // first, since SDL takes the clip rectangle relative to it.
            SDL_RenderSetViewport(ctx.renderer, &content);
            const SDL_Rect clip{part.x, part.y, part.width, part.height};
            SDL_RenderSetClipRect(ctx.renderer, part.width > 0 ? &clip : nullptr);
            // Old pixels still lie under a partial redraw, so the part is painted over once,
            // before its first step. Blending is off so that the colour replaces them.
            if (part.width > 0 && &step == &im.steps.front()) {
                const Color32 bg = ToColor32(m_background);
                SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(ctx.renderer, bg.r, bg.g, bg.b, bg.a);
                SDL_RenderFillRect(ctx.renderer, nullptr);
            }
            if (step.camera) {
                im.DrawCamera(*step.camera, c, m_stats);
            } else {
                try {
                    step.pass->Render(c);
                } catch (const std::exception& e) {
                    spdlog::error("render: a pass threw: {}", e.what());
                }
            }
        }
    }
    SDL_RenderSetViewport(ctx.renderer, &content);
    SDL_RenderSetClipRect(ctx.renderer, nullptr);
}

// Draws the shared geometry as one orthographic camera sees it: set the viewport, cull, sort, then
// batch the quads. Called once per part, so its counts add up over the parts of a partial frame.
void RenderSystem::Impl::DrawCamera(Camera& camera, const RenderContext& ctx, RenderStats& stats) {
    const float W = static_cast<float>(ctx.content.width), H = static_cast<float>(ctx.content.height);
    const Rect pr = camera.PixelRectFor(W, H);
    // Whole pixels for the SDL viewport; the projection keeps the exact (fractional) rect.
    const int x0 = std::clamp(static_cast<int>(std::lround(pr.x)), 0, ctx.content.width);
    // Edges are rounded, not widths, so neighbouring cameras meet without a gap: in a view 101
    // wide split at 50.5, one gets 0 to 51 and the other 51 to 101.
    const int x1 = std::clamp(static_cast<int>(std::lround(pr.x + pr.width)), 0, ctx.content.width);
    const int y0 = std::clamp(static_cast<int>(std::lround(pr.y)), 0, ctx.content.height);
    const int y1 = std::clamp(static_cast<int>(std::lround(pr.y + pr.height)), 0, ctx.content.height);
    // Nothing to show, or a scale that would divide by zero. A negative orthographicSize passes,
    // as its absolute value is used.
    if (x1 <= x0 || y1 <= y0 || pr.height <= 0 || camera.orthographicSize == 0) return;
    // Turns y over: Rect counts from the bottom and SDL from the top. In a view 100 high, the
    // lower half (y0 0, y1 50) starts at 50.
    const SDL_Rect viewport{ctx.content.x + x0, ctx.content.y + (ctx.content.height - y1), x1 - x0, y1 - y0};
    SDL_Renderer* r = ctx.renderer;
    SDL_RenderSetViewport(r, &viewport);
    SDL_Rect clip{0, 0, viewport.w, viewport.h};
    if (ctx.damage.width > 0) {
        // The damage, from content pixels to this viewport's.
        const SDL_Rect part{ctx.damage.x - (viewport.x - ctx.content.x),
                            ctx.damage.y - (viewport.y - ctx.content.y), ctx.damage.width, ctx.damage.height};
        // The damage misses this camera, which then leaves its area alone and is not counted.
        if (!SDL_IntersectRect(&clip, &part, &clip)) return;
    }
    SDL_RenderSetClipRect(r, &clip);
    ++stats.cameras;

    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color32 bg = ToColor32(camera.backgroundColor);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
        SDL_RenderFillRect(r, nullptr);
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    // World to viewport pixels: view = R^-1 (p - eye); x = ox + k view.x, y = oy - k view.y.
    const Vector3 eye = camera.transform().position();
    const Quaternion inv = camera.transform().rotation().Inverse();
    const Vector3 ax = inv * Vector3{1, 0, 0}, ay = inv * Vector3{0, 1, 0}, az = inv * Vector3{0, 0, 1};
    // Rows of R^-1: the view coordinates of world axis i are (ax.i, ay.i, az.i).
    const Vector3 row0{ax.x, ay.x, az.x}, row1{ax.y, ay.y, az.y}, row2{ax.z, ay.z, az.z};
    auto dot = [](Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // Pixels per world unit: a rectangle 600 high with orthographicSize 5 gives 60.
    const float k = pr.height / (2 * std::fabs(camera.orthographicSize));
    // The exact centre, measured from the rounded viewport. With pr.x 50.5, width 50.5 and x0 51
    // it is -0.5 + 25.25 = 24.75, so rounding does not shift the picture.
    const float ox = (pr.x - static_cast<float>(x0)) + pr.width * 0.5f;
    // The same downwards from the viewport's top edge, which is y1 when counted from the bottom.
    const float oy = (static_cast<float>(y1) - (pr.y + pr.height)) + pr.height * 0.5f;
    // Half the view in world units, for culling; halfH comes out as the absolute orthographicSize.
    const float halfW = pr.width * 0.5f / k, halfH = pr.height * 0.5f / k;
    const uint32_t mask = static_cast<uint32_t>(camera.cullingMask);
    // No sprite shows more of itself than the whole view holds, whatever this camera's viewport.
    const int64_t outputPixels = int64_t{ctx.content.width} * ctx.content.height;

    const auto& items = sink.items();
    visible.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const GeometryItem& it = items[i];
        const Vector3 d = it.center - eye;
        const Vector3 v{dot(row0, d), dot(row1, d), dot(row2, d)};
        // Tests a sphere around the item, so one that reaches over an edge is kept and turning it
        // makes no difference. The depth limits apply to view z in the same way.
        if ((it.layerBit & mask) == 0 || std::fabs(v.x) > halfW + it.radius ||
            std::fabs(v.y) > halfH + it.radius || v.z + it.radius < camera.nearClipPlane ||
            v.z - it.radius > camera.farClipPlane) {
            ++stats.culled;
            continue;
        }
        visible.push_back(i);
    }
    // Sorts indices and leaves the items in place, because the next camera reads the same sink.
    // The sequence gives overlapping items of equal layer and order a steady order.
    std::sort(visible.begin(), visible.end(), [&items](uint32_t a, uint32_t b) {
        const GeometryItem &x = items[a], &y = items[b];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        return x.sequence < y.sequence;
    });

    const auto& verts = sink.vertices();
    batch.Begin(r);
    for (uint32_t index : visible) {
        const GeometryItem& it = items[index];
        // Stays null for items without a sprite, whose quads are drawn in their vertex colours
        // alone.
        SDL_Texture* tex = nullptr;
        if (it.sprite) {
            // Upright sprites are copied as rectangles: their texture is made at exactly the size
            // drawn. Turned ones are drawn as triangles, which sample their texture at its step.
            auto screen = [&](uint32_t i) {
                const Vector3 dd = verts[i].position - eye;
                // Leaves out ox and oy, since only differences between corners are used.
                return Vector2{k * dot(row0, dd), -k * dot(row1, dd)};
            };
            const Vector2 p0 = screen(it.firstVertex), p1 = screen(it.firstVertex + 1),
                          p3 = screen(it.firstVertex + 3);
            // Upright means corners 0 and 1 share a row and corners 0 and 3 a column, to a
            // thousandth of a pixel. A mirrored sprite passes; a quarter turn does not.
            const bool upright = std::fabs(p1.y - p0.y) < 1e-3f && std::fabs(p3.x - p0.x) < 1e-3f;
            tex = SpriteTexture(*it.sprite, r, it.quadWorldSize.x * k, it.quadWorldSize.y * k,
                                upright ? TextureFit::Exact : TextureFit::Stepped, outputPixels);
            // Without a texture the sprite is left out of this camera's drawing and not counted.
            if (!tex) continue;
        }
        ++stats.items;
        // Four vertices make a quad and a remainder is skipped: 10 vertices give 2 quads.
        for (uint32_t q = it.firstVertex; q + 4 <= it.firstVertex + it.vertexCount; q += 4) {
            SDL_Vertex quad[4];
            for (int c = 0; c < 4; ++c) {
                const WorldVertex& w = verts[q + static_cast<uint32_t>(c)];
                const Vector3 dd = w.position - eye;
                // World y points up and screen y down, hence the minus: with ox 400, oy 300 and k
                // 60, view point (1, 1) lands at (460, 240).
                quad[c].position = {ox + k * dot(row0, dd), oy - k * dot(row1, dd)};
                quad[c].color = ToSdl(w.color);
                quad[c].tex_coord = {w.u, w.v};
            }
            batch.Add(tex, quad);
        }
    }
    batch.Flush();
    stats.quads += batch.quads();
    stats.drawCalls += batch.drawCalls();
}

// Reads the pixels back from the renderer of the last Render, so that renderer must still exist.
bool RenderSystem::SaveScreenshot(const std::string& path) const {
    SDL_Renderer* r = m_last.renderer;
    if (!r || m_last.content.width <= 0 || m_last.content.height <= 0) {
        spdlog::error("render: no frame drawn yet, no screenshot for {}", path);
        return false;
    }
    const SDL_Rect rect{m_last.content.x, m_last.content.y, m_last.content.width, m_last.content.height};
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        spdlog::error("render: no {}x{} surface for a screenshot: {}", rect.w, rect.h, SDL_GetError());
        return false;
    }
    // ReadPixels counts from the viewport: read with the whole output as viewport.
    SDL_Rect saved;
    // Put back after reading, because a pass may call this in the middle of a frame.
    SDL_RenderGetViewport(r, &saved);
    SDL_RenderSetViewport(r, nullptr);
    const bool read = SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    SDL_RenderSetViewport(r, &saved);
    bool ok = false;
    if (!read)
        spdlog::error("render: could not read the frame for {}: {}", path, SDL_GetError());
    else if (IMG_SavePNG(shot, path.c_str()) != 0)
        spdlog::error("render: could not write the screenshot {}: {}", path, IMG_GetError());
    else
        ok = true;
    SDL_FreeSurface(shot);
    return ok;
}

bool SaveScreenshot(const std::string& path) {
    if (!RenderSystem::Current()) {
        spdlog::error("render: no render system, no screenshot for {}", path);
        return false;
    }
    return RenderSystem::Current()->SaveScreenshot(path);
}

}  // namespace engine::render
