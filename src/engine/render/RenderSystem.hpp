// The frame's drawing: world cameras first, then extra passes (the interface toolkit's), into the
// game's view inside the SDL renderer's output.
//
// Wiring, in the program (the driver clears and presents; this draws in between):
//     engine::render::RenderSystem renderSystem;
//     driver.SetContentDraw([&](SDL_Renderer* r, const SDL_Rect& c) {
//         renderSystem.Render({r, {c.x, c.y, c.w, c.h}});
//     });
//     ...
//     renderSystem.ReleaseTextures();  // before the driver destroys its renderer
//
// Each Render:
// 1. Every active renderer (sprite, line, particles) puts out its world geometry once.
// 2. Cameras and passes run in order of depth (a camera before a pass of equal depth; passes added
//    without a depth run after every camera). A camera clears its rect to its background colour
//    (clearFlags SolidColor) and draws what it sees, sorted by sorting layer, sortingOrder, then
//    creation order, in as few SDL_RenderGeometry calls as the textures allow.
// 3. The renderer is left with the view (content rect) as its viewport, for the driver to present.
// A frame that changes nothing allocates nothing. Only one RenderSystem exists at a time.
//
// A frame loop that draws only what changes asks FrameChanged first and calls Render (or presents,
// which renders) only when it answers true.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderTypes.hpp"

struct SDL_Renderer;

namespace engine::render {

struct RenderContext {
    RenderContext() = default;
    RenderContext(SDL_Renderer* r, RectInt c) : renderer(r), content(c) {}

    SDL_Renderer* renderer = nullptr;
    RectInt content;  // the game's view inside the renderer's output, output pixels, top left origin
    // Set (width > 0) while only this part of the content is drawn again, in content pixels: the
    // rest still shows the last frame. Passes keep their drawing inside it (clip rects).
    RectInt damage;
    // Which frame this is (the render system counts them): a pass's Prepare for frame n is drawn by
    // its Render for frame n only.
    uint64_t frame = 0;
};

// Something drawn after (or between) the world cameras, e.g. screen-space interface.
class IRenderPass {
public:
    static constexpr uint64_t kAlwaysChanges = 0;

    virtual ~IRenderPass() = default;
    // The renderer's viewport is the content rect on entry; restore it if changed.
    virtual void Render(const RenderContext& context) = 0;
    // Builds what the next Render draws and answers its digest (FrameDigest.hpp): equal digests
    // draw equal pixels. A pass that cannot tell answers kAlwaysChanges, and every frame is drawn.
    virtual uint64_t Prepare(const RenderContext& /*context*/) { return kAlwaysChanges; }
    // After Prepare: the parts of the content (content pixels) whose drawing differs from the frame
    // this pass drew last, appended to `out`; false when it cannot tell (the whole pass changed).
    virtual bool Damage(std::vector<RectInt>& /*out*/) const { return false; }
};

struct RenderStats {
    int cameras = 0;  // cameras drawn
    int items = 0;    // renderer items drawn, summed over cameras
    int culled = 0;   // items outside a camera's view or mask
    int quads = 0;
    int drawCalls = 0;
};

class RenderSystem {
public:
    RenderSystem();
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();

    void Render(const RenderContext& context);

    // Builds what the next Render draws (the world geometry and every pass's Prepare) and answers
    // whether it would look different from the frame drawn last: a frame loop draws only then.
    // Render right after it draws what was built here, without building it again.
    bool FrameChanged(const RenderContext& context);
    // The next FrameChanged answers true: the pixels shown are gone (a window exposed or resized).
    void Invalidate() { m_drawnValid = false; }
    // The renderer's output keeps its pixels from frame to frame (a software renderer's window or
    // surface): a frame whose world is unchanged redraws only the parts its passes changed.
    void SetRetained(bool retained) { m_retained = retained; }
    // The view's colour under every camera, which a partial frame paints its parts with first (a
    // whole frame leaves the clearing to whoever presents it).
    void SetBackground(Color color) { m_background = color; }
    // After FrameChanged: the part of the content the next Render redraws (content pixels), or
    // false when it redraws all of it.
    bool PartialFrame(RectInt* bounds) const;
    // The parts themselves (empty: all of it).
    const std::vector<RectInt>& DamageParts() const { return m_damage; }
    // Frames Render has drawn.
    uint64_t framesDrawn() const { return m_framesDrawn; }

    static constexpr float kAfterCameras = std::numeric_limits<float>::infinity();
    // The pass must outlive its registration. Passes of equal depth run in the order added.
    void AddPass(IRenderPass* pass, float depth = kAfterCameras);
    void RemovePass(IRenderPass* pass);

    // The content rect of the last frame as a PNG; false (and a log line) on failure. Headless, any
    // time after a frame; on a window, from a pass (before the driver presents).
    bool SaveScreenshot(const std::string& path) const;

    const RenderStats& stats() const { return m_stats; }
    const RenderContext& lastContext() const { return m_last; }

    // Destroys every sprite texture; call before the SDL renderer is destroyed.
    void ReleaseTextures();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RenderContext m_last;
    RenderStats m_stats;
    bool m_prepared = false;  // FrameChanged built this frame's content; Render draws it
    bool m_retained = false;
    Color m_background = Color::black();
    std::vector<RectInt> m_damage;  // of the prepared frame; empty: all of it
    std::vector<RectInt> m_parts;
    uint64_t m_preparedWorld = 0, m_drawnWorld = 0;
    uint64_t m_preparedDigest = 0;
    uint64_t m_drawnDigest = 0;  // of the frame drawn last
    bool m_drawnValid = false;
    uint64_t m_framesDrawn = 0;
};

// The current RenderSystem's screenshot (false when there is none).
bool SaveScreenshot(const std::string& path);

// Live textures made for sprites (leak checks), and releasing them all.
int LiveTextureCount();
void ReleaseTextures();

// Registers Camera, SpriteRenderer, LineRenderer, ParticleSystem, Animation and AnimatorReceiver
// with the template registry (once; RenderSystem's constructor calls it too).
void RegisterRenderComponents();

}  // namespace engine::render
