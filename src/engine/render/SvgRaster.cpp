/*
 * Measures SVG text and draws it into a pixel vector. Both public SVG calls parse the text anew
 * through ParseSvg and keep no handle, so measuring and then drawing costs two parses.
 * RasteriseSvg lets cairo write premultiplied pixels into the result and converts them in place
 * once cairo has let go. BleedTransparent also stands alone, for pixels that are already straight
 * alpha.
 */
#include "engine/render/SvgRaster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <memory>

namespace engine::render {

namespace {

// The handle is a GObject, so it is released by dropping its reference, not by delete.
struct RsvgDeleter {
    void operator()(RsvgHandle* h) const {
        if (h) g_object_unref(h);
    }
};
using RsvgPtr = std::unique_ptr<RsvgHandle, RsvgDeleter>;

RsvgPtr ParseSvg(const std::string& text, std::string* error) {
    GError* err = nullptr;
    RsvgHandle* h =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &err);
    if (!h) {
        // The message belongs to the GError, so it is copied out before the error is freed.
        if (error) *error = err ? err->message : "not an SVG document";
        if (err) g_error_free(err);
        return nullptr;
    }
    // Set before any size is read, since physical units depend on it: a width of 1in becomes 96
    // pixels.
    rsvg_handle_set_dpi(h, 96);
    return RsvgPtr(h);
}

// Prefers the declared width and height, and falls back to the viewBox when they give no positive
// pixel size: a bare viewBox of "0 0 64 32" answers 64 x 32.
std::optional<Vector2> IntrinsicSize(RsvgHandle* h) {
    gdouble w = 0, hh = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0)
        return Vector2{static_cast<float>(w), static_cast<float>(hh)};
    // Only a viewBox: its size counts as pixels.
    gboolean hasW = FALSE, hasH = FALSE, hasViewBox = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasViewBox, &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
        return Vector2{static_cast<float>(viewBox.width), static_cast<float>(viewBox.height)};
    return std::nullopt;
}

}  // namespace

void UnpremultiplyAndBleed(std::vector<uint32_t>& px, int w, int h) {
    for (uint32_t& p : px) {
        const uint32_t a = p >> 24;
        // Alpha 0 would divide by zero and alpha 255 leaves colours as they are, so both are
        // skipped.
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: a channel of 64 at alpha 128 gives (16320 + 64) / 128 =
        // 128. The cap keeps a channel larger than its alpha from spilling into the next byte.
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
    }
    BleedTransparent(px, w, h);
}

// The vector must hold w x h pixels. Every visible neighbour counts the same however faint it is,
// and the colour moves only one pixel outward.
void BleedTransparent(std::vector<uint32_t>& px, int w, int h) {
    // A transparent pixel takes the average colour of its visible neighbours (alpha stays 0), so a
    // filtering renderer blends an edge toward its own colour rather than toward black. In place:
    // only transparent pixels change, and they stay transparent, so none is read after it changed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = px[static_cast<size_t>(y) * w + x];
            if (p >> 24) continue;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const uint32_t q = px[static_cast<size_t>(ny) * w + nx];
                    if ((q >> 24) == 0) continue;
                    r += (q >> 16) & 0xff;
                    g += (q >> 8) & 0xff;
                    b += q & 0xff;
                    ++n;
                }
            // Opaque red and opaque blue as the only visible neighbours give 0x007F007F. With none
            // visible the pixel keeps its old value, which also avoids dividing by zero.
            if (n) p = ((r / n) << 16) | ((g / n) << 8) | (b / n);
        }
}

std::optional<Vector2> SvgIntrinsicSize(const std::string& svgText, std::string* error) {
    RsvgPtr h = ParseSvg(svgText, error);
    if (!h) return std::nullopt;
    auto size = IntrinsicSize(h.get());
    if (!size && error) *error = "the SVG has neither a size nor a viewBox";
    return size;
}

std::optional<std::vector<uint32_t>> RasteriseSvg(const std::string& svgText, int width, int height,
                                                  std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "empty size";
        return std::nullopt;
    }
    if (width > kMaxSvgSide || height > kMaxSvgSide) {
        if (error) *error = "larger than the texture limit";
        return std::nullopt;
    }
    RsvgPtr h = ParseSvg(svgText, error);
    if (!h) return std::nullopt;
    // Cairo draws straight into the pixels handed back (its ARGB32 is a native-endian 0xAARRGGBB
    // word, the same layout as SDL's ARGB8888, and its rows are 4 x width bytes): no second copy.
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    // The vector starts as zeros, a fully transparent canvas. The surface only borrows its memory,
    // so the vector must not be resized or freed before the surface is destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    // The steps after drawing index pixels as y * width + x, so rows with padding would not do. A
    // surface in an error state still has to be destroyed.
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) != width * 4 ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cairo could not make the bitmap";
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(h.get(), cr, &viewport, &err);
    // Released before the result is checked, so both outcomes free it.
    cairo_destroy(cr);
    if (!ok) {
        if (error) *error = err ? err->message : "librsvg could not draw it";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Cairo may hold back drawing until it is flushed, so this comes before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    UnpremultiplyAndBleed(out, width, height);
    return out;
}

}  // namespace engine::render
