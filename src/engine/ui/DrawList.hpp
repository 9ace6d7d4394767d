// The interface pass's output: textured quads in view pixels, grouped in batches that share a texture
// and a clip rectangle, in drawing order (first drawn first).
//
// Positions are view pixels with the origin at the bottom left, y up (the backend flips them for the
// renderer). Texture coordinates are fractions of the texture region, origin at its top left, as the
// renderer reads them. A batch's texture is a sprite wanted at rasterWidth x rasterHeight pixels, a
// page of a glyph atlas, or nothing (the quads are filled with their colour).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Rect.hpp"

namespace engine::ui {

class GlyphPage;

struct UIQuad {
    Vector2 corners[4];  // bottom left, bottom right, top right, top left
    Vector2 uv[4];       // same order
    Color color;
};

enum class BatchTexture { None, Sprite, Glyphs };

struct DrawBatch {
    BatchTexture texture = BatchTexture::None;
    SpritePtr sprite;  // Sprite: the sprite, and the pixel size it is drawn at
    int rasterWidth = 0, rasterHeight = 0;
    const GlyphPage* page = nullptr;  // Glyphs
    bool clipped = false;
    Rect clip;  // view pixels
    size_t first = 0, count = 0;
};

class DrawList {
public:
    std::vector<DrawBatch> batches;
    std::vector<UIQuad> quads;

    void Clear() {
        batches.clear();
        quads.clear();
    }
    // Starts a batch unless the last one already draws with the same texture and clip.
    DrawBatch& Begin(const DrawBatch& key) {
        if (!batches.empty()) {
            DrawBatch& last = batches.back();
            if (last.texture == key.texture && last.sprite == key.sprite && last.page == key.page &&
                last.rasterWidth == key.rasterWidth && last.rasterHeight == key.rasterHeight &&
                last.clipped == key.clipped && (!key.clipped || last.clip == key.clip))
                return last;
        }
        DrawBatch b = key;
        b.first = quads.size();
        b.count = 0;
        batches.push_back(std::move(b));
        return batches.back();
    }
    void Add(DrawBatch& batch, const UIQuad& q) {
        quads.push_back(q);
        ++batch.count;
    }
};

}  // namespace engine::ui
