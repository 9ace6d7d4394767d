// Draws textured quads in as few SDL calls as the textures allow: quads in a row that share a texture
// go out in one SDL_RenderGeometry call.
//
// Rules:
// - Begin(renderer) starts a frame's batching on that renderer; Add queues one quad (4 SDL vertices
//   in renderer pixels, in order around the quad, the first two along its u edge); a change of texture
//   draws what was queued; Flush draws the rest and must run before the caller changes the
//   renderer's state (clip rect, viewport) or ends the frame.
// - Each quad is split along its 1-3 diagonal. SDL's software renderer turns a pair of triangles into
//   a rectangle copy only when the second one holds the top left and bottom right corners, which for
//   an upright quad in this order is that diagonal; split along the other, both triangles scan their
//   whole bounding boxes (ten times the cost of the copy for a full-screen picture).
// - Upright quads go out on whole pixels, as wide and high as their textures are rasterised
//   (TextureCache.hpp), so the copy is never stretched. Turned quads stay two triangles: SDL's
//   rotated copy turns the texture into a fresh bitmap on every call and costs as much here.
// - An upright quad reaching more than a screen beyond the screen is cut to that bound (its texture
//   coordinates and colours cut with it): SDL's software renderer copies a rectangle through a bitmap
//   of its whole size, which for a sprite scaled far up is more memory than there is. A stretched
//   one (its texture smaller than drawn: TextureCache.hpp, past the output's pixels) that leaves the
//   viewport at all goes through such a bitmap on every frame: it is cut to the viewport.
// - The batch neither owns nor checks the textures: they must live until the Flush that draws them.
// - Storage is kept between frames, so a steady frame allocates nothing. Main thread only.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine::render {

// One quad as it was handed to SDL, for tools that redraw a frame another way (benchmarks).
struct RecordedQuad {
    SDL_Texture* texture = nullptr;
    SDL_Vertex vertices[4];
};

class QuadBatch {
public:
    void Begin(SDL_Renderer* renderer);
    // Starts a new draw call whenever the texture changes; none draws untextured, in vertex colours.
    void Add(SDL_Texture* texture, const SDL_Vertex quad[4]);
    void Flush();
    int drawCalls() const { return m_drawCalls; }
    int quads() const { return m_quads; }

    // While set, every quad added to any batch or drawn past one (Record) is appended there too.
    static void SetRecorder(std::vector<RecordedQuad>* recorder);
    static void Record(SDL_Texture* texture, const SDL_Vertex quad[4]);

private:
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    int m_drawCalls = 0;
    int m_quads = 0;
    int m_outputW = 0, m_outputH = 0;  // the renderer's output, read at Begin
    int m_viewW = 0, m_viewH = 0;      // its viewport, read at Begin
};

}  // namespace engine::render
