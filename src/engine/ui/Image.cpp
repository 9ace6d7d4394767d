/*
 * Turns an image's settings into textured quads and appends them to a draw list. Draw gathers the
 * settings with GeometryFor, lets BuildImageQuads lay out quads in the element's own space with uv
 * running up from the bottom, then transforms the corners to world space and flips the uv.
 * BuildImageQuads depends on its input alone, so geometry can be computed without an Image. Sprite
 * sizes and borders are converted from pixels to units by the same factor, which keeps their
 * proportions equal.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void to_json(nlohmann::json& j, const Border& b) {
    j = nlohmann::json::array({b.left, b.bottom, b.right, b.top});
}
// Takes an array of exactly four numbers, in the order to_json writes, or an object whose absent
// sides count as 0. Another array length throws.
void from_json(const nlohmann::json& j, Border& b) {
    if (j.is_array()) {
        if (j.size() != 4) throw std::invalid_argument("a border is [left, bottom, right, top]");
        b = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    } else {
        b = {j.value("left", 0.0f), j.value("bottom", 0.0f), j.value("right", 0.0f), j.value("top", 0.0f)};
    }
}

namespace {

// Nine quads (fewer where a row or column is empty) of a sliced sprite over `r`.
void AddSliced(std::vector<ImageQuad>& out, const Rect& r, Vector2 spriteSize, const Border& b, float ppu,
               bool fillCenter) {
    // The multiplier shrinks the drawn corners but not the uv: a border of 12 with a multiplier of
    // 2 covers 6 units, yet still samples 12 units' worth of the sprite.
    const float scale = ppu > 0 ? 1.0f / ppu : 1.0f;
    float l = std::max(0.0f, b.left) * scale, rt = std::max(0.0f, b.right) * scale;
    float bt = std::max(0.0f, b.bottom) * scale, tp = std::max(0.0f, b.top) * scale;
    // A rectangle narrower than its corners squeezes them alike rather than letting them cross.
    if (l + rt > r.width && l + rt > 0) {
        // Two sides of 30 in a width of 40 give f = 2/3, so each becomes 20 and the middle column
        // is empty.
        const float f = r.width / (l + rt);
        l *= f, rt *= f;
    }
    if (bt + tp > r.height && bt + tp > 0) {
        const float f = r.height / (bt + tp);
        bt *= f, tp *= f;
    }
    // Without a sprite size the rectangle stands in, so the uv fractions below still have a total
    // to divide by.
    const float sw = spriteSize.x > 0 ? spriteSize.x : r.width;
    const float sh = spriteSize.y > 0 ? spriteSize.y : r.height;
    auto frac = [](float v, float total) { return total > 0 ? Clamp01(v / total) : 0.0f; };
    float ul = frac(b.left, sw), ur = frac(b.right, sw), vb = frac(b.bottom, sh), vt = frac(b.top, sh);
    // Borders that overlap on the sprite would make the us or vs run backwards; both sides then
    // meet in the middle.
    if (ul + ur > 1) ul = ur = 0.5f;
    if (vb + vt > 1) vb = vt = 0.5f;

    // Cell (col, row) spans entries col to col + 1 and row to row + 1 in both the position and the
    // uv arrays, so the two must stay in step.
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rt, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bt, r.yMax() - tp, r.yMax()};
    const float us[4] = {0, ul, 1 - ur, 1};
    const float vs[4] = {0, vb, 1 - vt, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            const Rect pos = RectMinMax(xs[col], ys[row], xs[col + 1], ys[row + 1]);
            if (IsEmpty(pos)) continue;
            out.push_back({pos, RectMinMax(us[col], vs[row], us[col + 1], vs[row + 1])});
        }
}

}  // namespace

std::vector<ImageQuad> BuildImageQuads(const ImageGeometryInput& in) {
    std::vector<ImageQuad> out;
    const Rect& r = in.rect;
    if (IsEmpty(r)) return out;
    switch (in.type) {
        case ImageType::Simple: {
            Rect pos = r;
            if (in.preserveAspect && in.spriteSize.x > 0 && in.spriteSize.y > 0) {
                const float spriteRatio = in.spriteSize.x / in.spriteSize.y;
                // A 200 x 100 sprite in a 100 x 100 rectangle has ratio 2 against 1, so the height
                // becomes 50; with pivot.y = 0.5 the quad moves up by 25.
                if (spriteRatio > r.width / r.height) {
                    const float h = r.width / spriteRatio;
                    pos.y += (r.height - h) * in.pivot.y;
                    pos.height = h;
                } else {
                    const float w = r.height * spriteRatio;
                    pos.x += (r.width - w) * in.pivot.x;
                    pos.width = w;
                }
            }
            out.push_back({pos, Rect(0, 0, 1, 1)});
            break;
        }
        case ImageType::Sliced:
            if (in.border.IsZero())
                out.push_back({r, Rect(0, 0, 1, 1)});
            else
                AddSliced(out, r, in.spriteSize, in.border, in.pixelsPerUnitMultiplier, in.fillCenter);
            break;
        case ImageType::Filled: {
            const float amount = Clamp01(in.fillAmount);
            // Written as a negation so that a NaN would end here too.
            if (!(amount > 0)) break;
            const bool fromEnd = in.fillOrigin == FillOrigin::RightOrTop;
            Rect pos = r, uv(0, 0, 1, 1);
            if (in.fillMethod == FillMethod::Horizontal) {
                pos.width = r.width * amount;
                uv.width = amount;
                // With width 100 and amount 0.25 the quad covers the last 25 units and samples uv
                // 0.75 to 1, so the sprite is cropped, not squeezed.
                if (fromEnd) pos.x = r.xMax() - pos.width, uv.x = 1 - amount;
            } else {
                pos.height = r.height * amount;
                uv.height = amount;
                if (fromEnd) pos.y = r.yMax() - pos.height, uv.y = 1 - amount;
            }
            // With a border the uv crop is not used: the whole sliced sprite is laid over the
            // shortened rectangle, so both end caps stay in view.
            if (in.border.IsZero())
                out.push_back({pos, uv});
            else
                AddSliced(out, pos, in.spriteSize, in.border, in.pixelsPerUnitMultiplier, in.fillCenter);
            break;
        }
    }
    return out;
}

// NaN and infinities become 0, so m_fillAmount stays finite when set here.
void Image::SetFillAmount(float amount) {
    m_fillAmount = std::isfinite(amount) ? Clamp01(amount) : 0.0f;
}

// Size in units: a sprite with half the reference pixels per unit measures twice its pixel size.
// Empty without a sprite or with a pixelsPerUnit that is not positive, which also guards the
// division.
std::optional<Vector2> Image::spriteSize() const {
    if (!m_sprite || !(m_sprite->pixelsPerUnit() > 0)) return std::nullopt;
    return m_sprite->pixelSize() * (kReferencePixelsPerUnit / m_sprite->pixelsPerUnit());
}

// A border set on the image wins and is taken as units already; the sprite's own is in pixels and
// gets the factor spriteSize uses.
Border Image::activeBorder() const {
    if (!m_border.IsZero() || !m_sprite || !(m_sprite->pixelsPerUnit() > 0)) return m_border;
    const SpriteBorder b = m_sprite->border();
    const float k = kReferencePixelsPerUnit / m_sprite->pixelsPerUnit();
    return {b.left * k, b.bottom * k, b.right * k, b.top * k};
}

// Does nothing without a RectTransform or a usable sprite size; a multiplier that is not positive
// counts as 1.
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    const auto size = spriteSize();
    if (!rt || !size) return;
    const float ppu = m_pixelsPerUnitMultiplier > 0 ? m_pixelsPerUnitMultiplier : 1.0f;
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(*size / ppu);
}

ImageGeometryInput Image::GeometryFor(const Rect& rect) const {
    const RectTransform* rt = rectTransform();
    return GeometryFor(rect, rt ? rt->pivot() : Vector2{0.5f, 0.5f});
}

ImageGeometryInput Image::GeometryFor(const Rect& rect, Vector2 pivot) const {
    ImageGeometryInput in;
    in.type = m_type;
    in.rect = rect;
    in.pivot = pivot;
    in.spriteSize = spriteSize().value_or(Vector2{0, 0});
    in.border = activeBorder();
    in.pixelsPerUnitMultiplier = m_pixelsPerUnitMultiplier;
    in.fillCenter = m_fillCenter;
    in.preserveAspect = m_preserveAspect;
    in.fillMethod = m_fillMethod;
    in.fillOrigin = m_fillOrigin;
    in.fillAmount = Clamp01(m_fillAmount);
    return in;
}

namespace {

// Rounds and keeps the result within 1 to 4096, so an element scaled down to 0.3 pixels still asks
// for a one-pixel raster.
int RasterPixels(float v) {
    return std::clamp(static_cast<int>(std::lround(v)), 1, 4096);
}

}  // namespace

void Image::Draw(DrawList& out, const ElementState& e) {
    const Color c = drawColor();
    if (c.a <= 0) return;  // still a hit target; nothing to see
    ImageGeometryInput in =
        GeometryFor(e.rect, e.rectTransform ? e.rectTransform->pivot() : Vector2{0.5f, 0.5f});
    const std::vector<ImageQuad> quads = BuildImageQuads(in);
    if (quads.empty()) return;

    DrawBatch key;
    key.clipped = e.clipped;
    key.clip = e.clip;
    if (m_sprite) {
        key.texture = BatchTexture::Sprite;
        key.sprite = m_sprite;
        const Vector2 px = PixelScale(e.world);
        // Sliced sprites are rasterised at their own size (corners keep their pixels); stretched ones
        // at the size they cover, so neither is ever scaled up from a smaller raster.
        const bool sliced = !in.border.IsZero() && in.type != ImageType::Simple;
        // The whole rectangle serves for a fill without a border, so its raster size does not
        // change as fillAmount moves. A simple image uses its quad instead, since preserveAspect
        // may have made it smaller.
        Vector2 units = SizeOf(in.rect);
        if (sliced && in.spriteSize.x > 0 && in.spriteSize.y > 0)
            units = in.spriteSize / (in.pixelsPerUnitMultiplier > 0 ? in.pixelsPerUnitMultiplier : 1.0f);
        else if (in.type == ImageType::Simple)
            units = SizeOf(quads.front().position);
        // A sliced sprite 64 units wide with a multiplier of 2 on a world scale of 1.5 gives 32 *
        // 1.5 = 48 pixels.
        key.rasterWidth = RasterPixels(units.x * px.x);
        key.rasterHeight = RasterPixels(units.y * px.y);
    }
    DrawBatch& batch = out.Begin(key);
    for (const ImageQuad& q : quads) {
        UIQuad u;
        const Rect& p = q.position;
        // Corners go bottom left, bottom right, top right, top left in the element's own space;
        // the uv entries must keep the same order.
        u.corners[0] = e.world.Apply({p.xMin(), p.yMin()});
        u.corners[1] = e.world.Apply({p.xMax(), p.yMin()});
        u.corners[2] = e.world.Apply({p.xMax(), p.yMax()});
        u.corners[3] = e.world.Apply({p.xMin(), p.yMax()});
        // Sprite uv run up from the bottom; textures run down from the top.
        u.uv[0] = {q.uv.xMin(), 1 - q.uv.yMin()};
        u.uv[1] = {q.uv.xMax(), 1 - q.uv.yMin()};
        u.uv[2] = {q.uv.xMax(), 1 - q.uv.yMax()};
        u.uv[3] = {q.uv.xMin(), 1 - q.uv.yMax()};
        u.color = c;
        out.Add(batch, u);
    }
}

bool Image::RegisterType() {
    // The static local makes registration happen once, however often this is called.
    static const bool done = RegisterComponent<Image>("Image", [](auto& t) {
        GraphicFields(t);
        t.Field("m_sprite", &Image::m_sprite)
            .Field("m_type", &Image::m_type)
            .Field("m_fillAmount", &Image::m_fillAmount)
            .Field("m_fillMethod", &Image::m_fillMethod)
            .Field("m_fillOrigin", &Image::m_fillOrigin)
            .Field("m_border", &Image::m_border)
            .Field("m_fillCenter", &Image::m_fillCenter)
            .Field("m_preserveAspect", &Image::m_preserveAspect)
            .Field("m_pixelsPerUnitMultiplier", &Image::m_pixelsPerUnitMultiplier);
    });
    return done;
}

// Initialising this constant is what runs the registration at start-up, without a call from
// elsewhere.
const bool Image::registered = RegisterType();

}  // namespace engine::ui
