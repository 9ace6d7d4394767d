/*
 * Turns UTF-8 text into placed glyphs and then into textured quads. Layout and Draw both reach
 * LayoutText through LayoutInBox, which keeps a single cached result and redoes it when an input
 * changes; preferredWidth lays out on its own. LayoutText picks a font face per character, breaks
 * lines with BreakLine, then truncates and aligns. Its coordinates are pixels from the box's top
 * left with y down; Draw converts them to y up, puts shadow or outline passes below the fill, and
 * draws the caret last.
 */
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/ui/Font.hpp"
#include "engine/ui/Utf8.hpp"

namespace engine::ui {

namespace {

// A no-break space (U+00A0) is not listed, so it is measured and drawn like a letter.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Scripts written without spaces between words (or, for Hangul, where breaking inside a word is
// ordinary): a line may break on either side of such a character.
bool IsCJK(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing punctuation and small kana never start a line.
bool NoBreakBefore(char32_t c) {
    static const std::u32string kSet =
        U")]},.!?:;%、。，．・：；？！ー」』）〕］｝〉》〗〙〛ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
    return kSet.find(c) != std::u32string::npos;
}
// Opening brackets never end a line.
bool NoBreakAfter(char32_t c) {
    static const std::u32string kSet = U"([{「『（〔［｛〈《〖〘〚";
    return kSet.find(c) != std::u32string::npos;
}

// Text without CJK breaks at spaces only, which BreakLine handles itself. An ideograph followed by
// a closing bracket stays joined to it, because the bracket may not start a line.
bool CanBreakBetween(char32_t prev, char32_t next) {
    if (!(IsCJK(prev) || IsCJK(next))) return false;
    return !NoBreakBefore(next) && !NoBreakAfter(prev);
}

struct Shaper {
    std::u32string chars;
    std::vector<FontFace*> faces;

    float Advance(size_t i) const {
        FontFace* f = faces[i];
        return f ? static_cast<float>(f->Metrics(chars[i]).advance) : 0.0f;
    }
    // A glyph's ink can reach past its advance, as in slanted letters, so the fit test takes the
    // larger of the two.
    float Right(size_t i) const {
        FontFace* f = faces[i];
        if (!f) return 0;
        const GlyphMetrics& m = f->Metrics(chars[i]);
        return static_cast<float>(std::max(m.advance, m.maxX));
    }
    // Kerning pairs exist within one face, so a switch to a fallback font gets none.
    float Kern(size_t prev, size_t i) const {
        if (faces[prev] != faces[i] || !faces[i]) return 0;
        return static_cast<float>(faces[i]->Kerning(chars[prev], chars[i]));
    }
};

// The end (exclusive) of the line starting at `start` and where the next line starts.
void BreakLine(const Shaper& s, size_t start, size_t n, bool wrap, float maxWidth, size_t& end,
               size_t& resume) {
    // Remembers the last allowed break and returns to it on overflow. With every character 10
    // wide, "aa bb" and maxWidth 45, the last b would end at 50, so end is 2 and resume 3: the
    // space belongs to neither line.
    float pen = 0;
    size_t breakEnd = std::string::npos, breakResume = std::string::npos;
    for (size_t i = start; i < n; ++i) {
        const char32_t c = s.chars[i];
        const float x = i > start ? pen + s.Kern(i - 1, i) : 0.0f;
        if (IsSpace(c)) {
            // Spaces skip the overflow test, so trailing ones may hang past the box. A space at
            // the line's start offers no break, since that would give an empty line.
            if (i > start) breakEnd = i, breakResume = i + 1;
            pen = x + s.Advance(i);
            continue;
        }
        if (i > start && CanBreakBetween(s.chars[i - 1], c)) breakEnd = i, breakResume = i;
        // i > start leaves at least one character on each line, even in a box of zero width;
        // without it resume would not advance and LayoutText would loop forever.
        if (wrap && i > start && x + s.Right(i) > maxWidth + 0.01f) {
            if (breakEnd != std::string::npos) {
                end = breakEnd, resume = breakResume;
            } else {
                end = i, resume = i;  // one word wider than the box: break inside it
            }
            return;
        }
        pen = x + s.Advance(i);
    }
    end = n, resume = n;
}

// Flooring keeps the offset on a whole pixel. A line wider than its box gets a negative left when
// centred: 130 in 100 gives -15.
float AlignX(TextAnchor a, float box, float width) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return std::floor((box - width) * 0.5f);
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return std::floor(box - width);
        default:
            return 0;
    }
}

float AlignY(TextAnchor a, float box, float height) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return std::floor((box - height) * 0.5f);
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            return std::floor(box - height);
        default:
            return 0;
    }
}

}  // namespace

TextLayout LayoutText(const TextLayoutInput& in) {
    TextLayout out;
    out.pixelSize = std::clamp(in.pixelSize, 1, 512);
    FontLibrary& lib = FontLibrary::Get();
    FontFace* face = lib.Face(in.fontFile, out.pixelSize);
    out.face = face;
    if (!face) {
        out.fits = in.text.empty();
        return out;
    }

    Shaper s;
    s.chars = utf8::Decode(in.text);
    s.faces.resize(s.chars.size(), face);
    std::unordered_map<char32_t, FontFace*> fallback;
    for (size_t i = 0; i < s.chars.size(); ++i) {
        const char32_t c = s.chars[i];
        if (c == U'\n' || face->HasGlyph(c)) continue;
        auto it = fallback.find(c);
        if (it == fallback.end()) {
            FontFace* f = nullptr;
            const std::string file = lib.FallbackFile(c);
            if (!file.empty() && file != face->file()) f = lib.Face(file, out.pixelSize);
            // Remembers the answer for each missing character, so the library is asked once per
            // distinct one. If the fallback lacks the glyph too, the main face stays, which keeps
            // faces free of null.
            it = fallback.emplace(c, f && f->HasGlyph(c) ? f : face).first;
        }
        s.faces[i] = it->second;
    }

    const bool wrap = in.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float maxWidth = std::max(0.0f, in.boxWidth);
    const size_t total = s.chars.size();
    size_t paragraph = 0;
    // The <= gives empty text one line, and text ending in a newline an empty last line: for an
    // "a" and a newline the second pass starts at 2, equal to total.
    while (paragraph <= total) {
        size_t paraEnd = paragraph;
        while (paraEnd < total && s.chars[paraEnd] != U'\n') ++paraEnd;
        size_t i = paragraph;
        do {
            size_t end = paraEnd, resume = paraEnd;
            BreakLine(s, i, paraEnd, wrap, maxWidth, end, resume);
            // Trailing spaces get no glyphs, so they do not shift centred or right-aligned lines.
            size_t last = end;
            while (last > i && IsSpace(s.chars[last - 1])) --last;
            TextLine line;
            line.firstGlyph = out.glyphs.size();
            float pen = 0;
            for (size_t k = i; k < last; ++k) {
                const float x = k > i ? pen + s.Kern(k - 1, k) : 0.0f;
                out.glyphs.push_back({s.chars[k], s.faces[k], x, 0});
                if (!IsSpace(s.chars[k])) line.width = std::max(line.width, x + s.Right(k));
                pen = x + s.Advance(k);
            }
            line.glyphCount = out.glyphs.size() - line.firstGlyph;
            out.lines.push_back(line);
            // Spaces at a wrap are swallowed here, while those opening a paragraph are kept. If
            // only spaces remain, i reaches paraEnd and no blank line is added.
            i = resume;
            while (i < paraEnd && IsSpace(s.chars[i])) ++i;
        } while (i < paraEnd);
        paragraph = paraEnd + 1;
    }

    const float lineHeight =
        static_cast<float>(face->lineSkip()) * (in.lineSpacing > 0 ? in.lineSpacing : 1.0f);
    const float ascent = static_cast<float>(face->ascent()), descent = static_cast<float>(face->descent());
    size_t keep = out.lines.size();
    if (in.verticalOverflow == VerticalWrapMode::Truncate) {
        keep = 0;
        // descent is taken as negative below the baseline. With ascent 20, descent -5, line height
        // 30 and box height 60, the lines end at 25, 55 and 85, so two are kept.
        for (size_t k = 0; k < out.lines.size(); ++k)
            if (ascent + lineHeight * static_cast<float>(k) - descent <= in.boxHeight + 0.5f) keep = k + 1;
        // One line survives even in a box too low for it; the height test below then reports that
        // it does not fit.
        keep = std::max<size_t>(keep, 1);
        if (keep < out.lines.size()) {
            out.fits = false;
            // Glyphs are stored line by line, so everything from the first dropped line's first
            // glyph goes. This must precede the resize of lines, which removes that entry.
            out.glyphs.resize(out.lines[keep].firstGlyph);
            out.lines.resize(keep);
        }
    }
    // lines is never empty here, so the unsigned subtraction cannot wrap.
    out.height = ascent - descent + lineHeight * static_cast<float>(out.lines.size() - 1);
    if (out.height > in.boxHeight + 0.5f) out.fits = false;
    const float top = AlignY(in.alignment, in.boxHeight, out.height);
    for (size_t k = 0; k < out.lines.size(); ++k) {
        TextLine& line = out.lines[k];
        out.width = std::max(out.width, line.width);
        if (line.width > maxWidth + 0.5f) out.fits = false;
        line.left = AlignX(in.alignment, in.boxWidth, line.width);
        // Computed from k instead of adding up rounded baselines, so rounding errors do not
        // accumulate down the lines.
        line.baseline = std::round(top + ascent + lineHeight * static_cast<float>(k));
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            out.glyphs[g].x += line.left;
            out.glyphs[g].baseline = line.baseline;
        }
    }
    return out;
}

const std::string& Text::fontFile() const {
    // An empty result is not treated as cached, so a failed lookup is tried again at the next
    // call.
    if (m_resolvedFamily != m_font || m_resolvedFile.empty()) {
        m_resolvedFile = FontLibrary::Get().ResolveFamily(m_font);
        m_resolvedFamily = m_font;
    }
    return m_resolvedFile;
}

float Text::CanvasPixelsPerUnit() const {
    const Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

// The returned reference is to m_layout, whose contents change at the next call with other inputs.
// An input that affects the layout must appear both in the comparison and in the key, or a change
// to it would return the old layout.
const TextLayout& Text::LayoutInBox(float ppu, float boxWidth, float boxHeight) {
    const std::string& file = fontFile();
    const int pixelSize = static_cast<int>(std::lround(static_cast<float>(m_fontSize) * ppu));
    // Compared in place: a frame with nothing changed copies no text.
    const CacheKey& k = m_cacheKey;
    if (m_cacheValid && k.input.text == m_text && k.input.fontFile == file && k.input.boxWidth == boxWidth &&
        k.input.boxHeight == boxHeight && k.input.alignment == m_alignment &&
        k.input.horizontalOverflow == m_horizontalOverflow &&
        k.input.verticalOverflow == m_verticalOverflow && k.input.lineSpacing == m_lineSpacing &&
        k.input.pixelSize == pixelSize && k.bestFit == m_bestFit && k.fontSize == m_fontSize &&
        k.minSize == m_minSize && k.maxSize == m_maxSize && k.pixelsPerUnit == ppu)
        return m_layout;

    CacheKey key;
    key.input.text = m_text;
    key.input.fontFile = file;
    key.input.boxWidth = boxWidth;
    key.input.boxHeight = boxHeight;
    key.input.alignment = m_alignment;
    key.input.horizontalOverflow = m_horizontalOverflow;
    key.input.verticalOverflow = m_verticalOverflow;
    key.input.lineSpacing = m_lineSpacing;
    // With best fit on, this is the size for m_fontSize, not the one chosen; the chosen one is in
    // m_layout.pixelSize.
    key.input.pixelSize = pixelSize;
    key.bestFit = m_bestFit;
    key.fontSize = m_fontSize;
    key.minSize = m_minSize;
    key.maxSize = m_maxSize;
    key.pixelsPerUnit = ppu;

    if (m_bestFit) {
        // The largest size that fits, by bisection over whole canvas sizes.
        int lo = std::max(1, std::min(m_minSize, m_maxSize)),
            hi = std::max(1, std::max(m_minSize, m_maxSize));
        TextLayoutInput probe = key.input;
        auto layoutAt = [&](int size) {
            probe.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * ppu)));
            return LayoutText(probe);
        };
        // Starts from the smallest size, so there is a layout to show even when no size fits.
        TextLayout best = layoutAt(lo);
        while (lo < hi) {
            // Rounds up so that lo = mid advances: for 10 and 11 it tries 11, where rounding down
            // would try 10 for ever. The search assumes that sizes below a fitting one fit too.
            const int mid = lo + (hi - lo + 1) / 2;
            TextLayout attempt = layoutAt(mid);
            if (attempt.fits) {
                lo = mid;
                best = std::move(attempt);
            } else {
                hi = mid - 1;
            }
        }
        m_layout = std::move(best);
    } else {
        m_layout = LayoutText(key.input);
    }
    m_cacheKey = std::move(key);
    m_cacheValid = true;
    return m_layout;
}

const TextLayout& Text::Layout(float ppu) {
    if (!(ppu > 0)) ppu = CanvasPixelsPerUnit();
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    return LayoutInBox(ppu, r.width * ppu, r.height * ppu);
}

float Text::preferredWidth() {
    TextLayoutInput in;
    in.text = m_text;
    in.fontFile = fontFile();
    const float ppu = CanvasPixelsPerUnit();
    in.pixelSize = static_cast<int>(std::lround(static_cast<float>(m_fontSize) * ppu));
    // An unlimited box leaves only explicit newlines to end a line. Best fit is ignored: the width
    // is for m_fontSize.
    in.boxWidth = std::numeric_limits<float>::max();
    in.boxHeight = std::numeric_limits<float>::max();
    in.horizontalOverflow = HorizontalWrapMode::Overflow;
    in.verticalOverflow = VerticalWrapMode::Overflow;
    in.lineSpacing = m_lineSpacing;
    return LayoutText(in).width / ppu;
}

float Text::preferredHeight() {
    const float ppu = CanvasPixelsPerUnit();
    // Measures at the element's present width, with its own overflow and best-fit settings, so
    // truncated lines are not counted.
    return Layout(ppu).height / ppu;
}

void Text::ShowCaret(size_t index, Color color, float width) {
    m_caretVisible = true;
    // Counts decoded characters, not bytes; an index past the end puts the caret at the end.
    m_caretIndex = index;
    m_caretColor = color;
    m_caretWidth = width;
}

Vector2 Text::CaretPoint(const TextLayout& layout, const std::string& text, size_t index) {
    const float lineTop = layout.face ? static_cast<float>(layout.face->ascent()) : 0.0f;
    if (layout.lines.empty()) return {0, lineTop};
    // Glyphs follow the characters in order, less the line breaks and the spaces a wrap swallowed;
    // walk characters and glyphs together to find the glyph the caret stands before.
    const std::u32string chars = utf8::Decode(text);
    // For "ab cd" wrapped after b, index 3 matches a and b, passes the swallowed space without
    // advancing, and lands before c on the second line.
    size_t g = 0;
    for (size_t c = 0; c < chars.size() && c < index; ++c)
        if (g < layout.glyphs.size() && layout.glyphs[g].character == chars[c]) ++g;
    if (g < layout.glyphs.size()) return {layout.glyphs[g].x, layout.glyphs[g].baseline};
    // After the last glyph: at the end of the last line.
    const TextLine& last = layout.lines.back();
    // A text ending in a newline has an empty last line, with no glyph to measure from.
    if (last.glyphCount == 0) return {last.left, last.baseline};
    const PlacedGlyph& pg = layout.glyphs[last.firstGlyph + last.glyphCount - 1];
    const float advance = pg.face ? static_cast<float>(pg.face->Metrics(pg.character).advance) : 0.0f;
    return {pg.x + advance, pg.baseline};
}

namespace {

struct GlyphPass {
    Color color;
    Vector2 offset;  // pixels, y down
    int outline = 0;
};

}  // namespace

void Text::Draw(DrawList& out, const ElementState& e) {
    if (m_text.empty() && !m_caretVisible) return;
    const Color fill = drawColor();
    if (fill.a <= 0 && !m_caretVisible) return;
    const Vector2 scale = PixelScale(e.world);
    // The font size follows the vertical scale alone; the horizontal one sets the box width, so
    // unequal scales do not stretch glyphs.
    const float ppu = scale.y;
    if (!(ppu > 0) || !(scale.x > 0)) return;
    const TextLayout& layout = LayoutInBox(ppu, e.rect.width * scale.x, e.rect.height * ppu);

    std::vector<GlyphPass> passes;
    const float alpha = fill.a;
    if (alpha <= 0) {
        // Invisible text, visible caret: no glyph passes.
    } else if (m_styleIndex == static_cast<int>(TextStyle::Shadowed)) {
        Color c = Multiply(m_shadowColor, m_tint);
        c.a *= alpha;
        // m_shadowOffset has y up and passes have y down, hence the minus: (2, -2) at scale 1
        // falls 2 pixels right and 2 down.
        passes.push_back({c, {m_shadowOffset.x * scale.x, -m_shadowOffset.y * ppu}, 0});
    } else if (m_styleIndex == static_cast<int>(TextStyle::Outlined)) {
        Color c = Multiply(m_outlineColor, m_tint);
        c.a *= alpha;
        // Never below 1, because 0 marks a plain pass and a thin outline would vanish at small
        // scales.
        passes.push_back({c, {0, 0}, std::max(1, static_cast<int>(std::lround(m_outlineWidth * ppu)))});
    }
    if (alpha > 0) passes.push_back({fill, {0, 0}, 0});

    // Upright, unflipped text is placed on whole pixels so glyphs are copied one to one.
    const bool upright =
        std::abs(e.world.b) < 1e-6f && std::abs(e.world.c) < 1e-6f && e.world.a > 0 && e.world.d > 0;
    const Vector2 topLeft{e.rect.xMin(), e.rect.yMax()};
    Vector2 origin = e.world.Apply(topLeft);
    if (upright) origin = {std::round(origin.x), std::round(origin.y)};
    auto toScreen = [&](float px, float py) -> Vector2 {
        if (upright) return {origin.x + px, origin.y - py};
        // Layout pixels go back to element units here, since the world matrix applies the scale
        // again.
        return e.world.Apply({topLeft.x + px / scale.x, topLeft.y - py / ppu});
    };

    // A TextCurve beside the text bends its glyphs; bend in pixels, positive downward.
    const TextCurve* curve = gameObject().GetComponent<TextCurve>();
    const float halfWidth = std::max(1.0f, e.rect.width * scale.x * 0.5f);
    const float bend = curve ? curve->m_curve * ppu : 0.0f;

    constexpr float inv = 1.0f / static_cast<float>(GlyphPage::kSize);
    FontLibrary& lib = FontLibrary::Get();
    for (const GlyphPass& pass : passes) {
        FontFace* lastPlain = nullptr;
        FontFace* lastOutlined = nullptr;
        for (const PlacedGlyph& pg : layout.glyphs) {
            if (!pg.face || IsSpace(pg.character)) continue;
            FontFace* face = pg.face;
            if (pass.outline > 0) {
                // Runs of glyphs share a face: look the outlined one up once per run.
                if (pg.face != lastPlain) {
                    lastPlain = pg.face;
                    lastOutlined = lib.Face(pg.face->file(), pg.face->pixelSize(), pass.outline);
                }
                face = lastOutlined;
            }
            if (!face) continue;
            const AtlasGlyph* g = face->Glyph(pg.character);
            if (!g || !g->page) continue;
            DrawBatch key;
            key.texture = BatchTexture::Glyphs;
            key.page = g->page;
            key.clipped = e.clipped;
            key.clip = e.clip;
            DrawBatch& batch = out.Begin(key);
            const float x0 = pg.x + static_cast<float>(g->left) + pass.offset.x;
            const float y0 = pg.baseline - static_cast<float>(g->top) + pass.offset.y;
            const float x1 = x0 + static_cast<float>(g->width), y1 = y0 + static_cast<float>(g->height);
            UIQuad q;
            if (bend != 0) {
                // On the arc: the glyph's centre drops by bend x t^2 (t: -1 at the box's left edge, 1
                // at its right) and the glyph turns with the arc's slope there.
                const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
                // For a box 200 pixels wide with bend 10, a glyph centred at 150 has t 0.5, drops
                // 2.5 pixels and turns by atan(0.1), about 5.7 degrees.
                const float t = (cx - halfWidth) / halfWidth;
                const float angle = std::atan(2 * bend * t / halfWidth);
                const float c = std::cos(angle), sn = std::sin(angle);
                const float dy = bend * t * t;
                auto turned = [&](float px, float py) {
                    const float rx = px - cx, ry = py - cy;
                    return toScreen(cx + rx * c - ry * sn, cy + dy + rx * sn + ry * c);
                };
                q.corners[0] = turned(x0, y1);
                q.corners[1] = turned(x1, y1);
                q.corners[2] = turned(x1, y0);
                q.corners[3] = turned(x0, y0);
            } else {
                q.corners[0] = toScreen(x0, y1);
                q.corners[1] = toScreen(x1, y1);
                q.corners[2] = toScreen(x1, y0);
                q.corners[3] = toScreen(x0, y0);
            }
            const float u0 = static_cast<float>(g->x) * inv, u1 = static_cast<float>(g->x + g->width) * inv;
            const float v0 = static_cast<float>(g->y) * inv, v1 = static_cast<float>(g->y + g->height) * inv;
            // Corners run bottom left, bottom right, top right, top left. y1 is the lower edge in
            // layout space, so it pairs with v1, the far end of the glyph's atlas rows.
            q.uv[0] = {u0, v1};
            q.uv[1] = {u1, v1};
            q.uv[2] = {u1, v0};
            q.uv[3] = {u0, v0};
            q.color = pass.color;
            out.Add(batch, q);
        }
    }

    // The caret spans the main face's ascent to descent, whatever fallback glyphs surround it, and
    // ignores the curve. Its colour does not use fill, so it can show over invisible text.
    if (m_caretVisible && layout.face) {
        const Vector2 at = CaretPoint(layout, m_text, m_caretIndex);
        const float w = std::max(1.0f, std::round(m_caretWidth * scale.x));
        const float y0 = at.y - static_cast<float>(layout.face->ascent());
        const float y1 = at.y - static_cast<float>(layout.face->descent());
        DrawBatch key;
        key.clipped = e.clipped;
        key.clip = e.clip;
        DrawBatch& batch = out.Begin(key);
        UIQuad q;
        q.corners[0] = toScreen(at.x, y1);
        q.corners[1] = toScreen(at.x + w, y1);
        q.corners[2] = toScreen(at.x + w, y0);
        q.corners[3] = toScreen(at.x, y0);
        q.color = Multiply(m_caretColor, m_tint);
        out.Add(batch, q);
    }
}

bool Text::RegisterType() {
    // The local static runs the registration on the first call only, so RegisterType may also be
    // called before `registered` is initialised.
    static const bool done = RegisterComponent<Text>("Text", [](auto& t) {
        GraphicFields(t);
        t.Field("m_text", &Text::m_text)
            .Field("m_font", &Text::m_font)
            .Field("m_fontSize", &Text::m_fontSize)
            .Field("m_alignment", &Text::m_alignment)
            .Field("m_horizontalOverflow", &Text::m_horizontalOverflow)
            .Field("m_verticalOverflow", &Text::m_verticalOverflow)
            .Field("m_lineSpacing", &Text::m_lineSpacing)
            .Field("m_bestFit", &Text::m_bestFit)
            .Field("m_minSize", &Text::m_minSize)
            .Field("m_maxSize", &Text::m_maxSize)
            .Field("m_styleIndex", &Text::m_styleIndex)
            .Field("m_outlineColor", &Text::m_outlineColor)
            .Field("m_outlineWidth", &Text::m_outlineWidth)
            .Field("m_shadowColor", &Text::m_shadowColor)
            .Field("m_shadowOffset", &Text::m_shadowOffset);
    });
    return done;
}

const bool Text::registered = RegisterType();

// m_curve is in the element's units: Draw multiplies it by the pixel scale, and a positive value
// lowers both ends of the text against its middle.
bool TextCurve::RegisterType() {
    static const bool done =
        RegisterComponent<TextCurve>("TextCurve", [](auto& t) { t.Field("m_curve", &TextCurve::m_curve); });
    return done;
}

const bool TextCurve::registered = RegisterType();

}  // namespace engine::ui
