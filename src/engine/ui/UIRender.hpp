// UIRenderPass: draws every root canvas over the world, as a pass of the render system.
//
// Wiring, in the program (after creating the render system):
//     engine::ui::UIRenderPass uiPass;
//     renderSystem.AddPass(&uiPass);   // after every camera
//     ...
//     uiPass.ReleaseTextures();        // with renderSystem.ReleaseTextures(), before the renderer dies
//
// Each frame: root canvases in sorting order, each laid out for the current screen and drawn in
// hierarchy order (later siblings on top), clipped by masks (SDL_RenderSetClipRect). Upright quads
// land on whole pixels and are copied as rectangles (crisp art and text at any window size, and the
// software renderer's fast path); rotated ones go through SDL_RenderGeometry, batched by texture.
// Sprites come from the render module's textures at the size they are drawn; glyph atlas pages are
// uploaded by this pass when they change.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/RenderSystem.hpp"
#include "engine/ui/DrawList.hpp"

struct SDL_Texture;

namespace engine::ui {

struct UIRenderStats {
    int canvases = 0;
    int batches = 0;
    int quads = 0;
    int drawCalls = 0;
};

class UIRenderPass final : public render::IRenderPass {
public:
    UIRenderPass() = default;
    ~UIRenderPass() override;
    UIRenderPass(const UIRenderPass&) = delete;
    UIRenderPass& operator=(const UIRenderPass&) = delete;

    void Render(const render::RenderContext& context) override;
    // Builds the frame's draw list (Render then draws it) and answers its digest.
    uint64_t Prepare(const render::RenderContext& context) override;
    // The quads whose drawing differs from the frame drawn last, by their bounds.
    bool Damage(std::vector<RectInt>& out) const override;

    // The frame's draw list (layout applied), without drawing.
    static void BuildDrawList(DrawList& out);
    // Draws a list into the renderer's current viewport, a view of viewWidth x viewHeight pixels.
    void Execute(SDL_Renderer* renderer, const DrawList& list, int viewWidth, int viewHeight);

    const UIRenderStats& stats() const { return m_stats; }
    const DrawList& lastDrawList() const { return m_list; }

    // Destroys the glyph page textures (they come back when drawn again).
    void ReleaseTextures();

private:
    struct PageTexture {
        SDL_Texture* texture = nullptr;
        SDL_Renderer* owner = nullptr;
        uint64_t version = 0;
    };
    SDL_Texture* PageTextureFor(SDL_Renderer* renderer, const GlyphPage& page);

    // One quad's drawing: its bounds in content pixels and a digest of everything it draws from.
    struct QuadMark {
        RectInt bounds;
        uint64_t digest = 0;
    };

    DrawList m_list;
    bool m_prepared = false;
    uint64_t m_preparedFrame = 0;
    std::vector<QuadMark> m_marks, m_drawnMarks;  // the prepared frame's, the drawn frame's
    bool m_drawnKnown = false;
    uint64_t m_pagesDigest = 0, m_drawnPages = 0;  // every glyph page's id and version
    RectInt m_damage;                              // of the frame being drawn; empty: all
    UIRenderStats m_stats;
    std::map<uint64_t, PageTexture> m_pages;
};

}  // namespace engine::ui
