// Engine internals of the rendering layer, in one include for the engine's own drawing code (the
// render system, the renderers, the interface toolkit's pass): sprite bitmaps and textures
// (TextureCache.hpp), SVG rasterising (SvgRaster.hpp), the geometry the renderers put out each frame
// (Geometry.hpp) and the quad batcher (QuadBatch.hpp). Each of those headers states its own rules.
// Game code never includes this header.
#pragma once

#include "engine/render/Geometry.hpp"
#include "engine/render/QuadBatch.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SvgRaster.hpp"
#include "engine/render/TextureCache.hpp"

namespace engine::render {

// Drops cached animation clips that only the cache holds (part of SpriteAtlas::UnloadUnusedAssets).
void PurgeUnusedAnimationClips();

}  // namespace engine::render
