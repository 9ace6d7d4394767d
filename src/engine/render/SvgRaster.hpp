// SVG art to bitmaps: librsvg parses and cairo draws, then the pixels are turned from cairo's
// premultiplied alpha into the straight alpha the textures use.
//
// Rules:
// - Pixels are 0xAARRGGBB words (ARGB8888), row by row from the top, width x height of them, with
//   straight (not premultiplied) alpha. Fully transparent pixels carry the average colour of their
//   visible neighbours, so a filtering renderer never pulls dark fringes into an edge.
// - Sizes are in pixels; an SVG's own size is read at 96 dpi, and an SVG with only a viewBox counts
//   its viewBox as pixels.
// - Failures answer none and, when `error` is given, say why there; nothing is logged here (the
//   caller knows which file it was).
// - An SVG asking for more than kMaxSvgSide pixels a side is beyond any texture the game makes:
//   sprites refuse it (Sprite.hpp) before anything is rasterised, and RasteriseSvg refuses such sizes.
// - Pure functions of their input, holding nothing; no SDL, so they may run on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace engine::render {

// The largest side an SVG may declare, and the largest raster made (SDL's software renderer and most
// GPUs stop at 16384).
constexpr int kMaxSvgSide = 16384;

// Rasterises SVG text at exactly width x height pixels, into straight alpha.
std::optional<std::vector<uint32_t>> RasteriseSvg(const std::string& svgText, int width, int height,
                                                  std::string* error = nullptr);
// The SVG's own size in pixels (96 dpi), or none when it cannot be parsed or has no size.
std::optional<Vector2> SvgIntrinsicSize(const std::string& svgText, std::string* error = nullptr);
// Premultiplied ARGB (cairo's) to straight alpha, then bleeds colour into transparent pixels.
void UnpremultiplyAndBleed(std::vector<uint32_t>& pixels, int width, int height);
// Straight-alpha pixels: fully transparent ones take the average colour of their visible neighbours.
void BleedTransparent(std::vector<uint32_t>& pixels, int width, int height);

}  // namespace engine::render
