// Text: a UTF-8 label laid out in the element's rectangle.
//
// Layout is done in pixels at the size the text is drawn (font size in canvas units times the
// element's scale on the screen), so measuring, wrapping and drawing agree exactly and glyphs are
// rasterised crisp at any window size.
// - m_font is a family name (see font.hpp); characters the font lacks come from a fallback font that
//   has them, so Korean or Japanese in an English font still shows.
// - Wrap breaks lines at spaces, between CJK characters, and inside a word only when the word alone
//   is wider than the box; a wrapped line is never wider than the box (a single glyph wider than the
//   box is the one exception). '\n' always breaks. Overflow keeps each paragraph on one line.
// - Vertical Truncate drops the lines that do not fit the box's height, but never the first one.
// - Best fit (m_bestFit) picks the largest size between m_minSize and m_maxSize at which the text fits
//   the box (height, and width when not wrapping), m_minSize when none does.
// - m_styleIndex: 0 plain, 1 outlined (m_outlineColor, m_outlineWidth in canvas units), 2 shadowed
//   (m_shadowColor, m_shadowOffset in canvas units, y up). Styles do not change the layout.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.hpp"

namespace engine::ui {

class FontFace;

enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };
enum class TextStyle : int32_t { Plain = 0, Outlined = 1, Shadowed = 2 };

// What one layout depends on; sizes in pixels.
struct TextLayoutInput {
    std::string text;
    std::string fontFile;
    int pixelSize = 40;
    float boxWidth = 0, boxHeight = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool operator==(const TextLayoutInput&) const = default;
};

struct PlacedGlyph {
    char32_t character = 0;
    FontFace* face = nullptr;  // the face that draws it (the text's font or a fallback)
    float x = 0;               // pen position from the box's left edge, pixels
    float baseline = 0;        // from the box's top edge, pixels, downwards
};

struct TextLine {
    size_t firstGlyph = 0, glyphCount = 0;
    float left = 0;      // pen start from the box's left edge
    float width = 0;     // from the pen start to the right end of its last glyph
    float baseline = 0;  // from the box's top edge, downwards
};

struct TextLayout {
    int pixelSize = 0;
    FontFace* face = nullptr;  // the text's own font at that size; none when no font could be opened
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // the block of lines, pixels
    bool fits = true;             // nothing was dropped or left outside the box
};

// Lays out text; glyph faces stay valid for the life of the font library.
TextLayout LayoutText(const TextLayoutInput& in);

class Text final : public Graphic {
public:
    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& font() const { return m_font; }
    void SetFont(std::string family) { m_font = std::move(family); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor a) { m_alignment = a; }
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { m_horizontalOverflow = m; }
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m) { m_verticalOverflow = m; }
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float s) { m_lineSpacing = s; }
    bool bestFit() const { return m_bestFit; }
    void SetBestFit(bool on) { m_bestFit = on; }
    int minSize() const { return m_minSize; }
    int maxSize() const { return m_maxSize; }
    void SetBestFitRange(int minSize, int maxSize) { m_minSize = minSize, m_maxSize = maxSize; }
    int styleIndex() const { return m_styleIndex; }
    void SetStyleIndex(int index) { m_styleIndex = index; }
    Color outlineColor() const { return m_outlineColor; }
    void SetOutlineColor(Color c) { m_outlineColor = c; }
    float outlineWidth() const { return m_outlineWidth; }
    void SetOutlineWidth(float w) { m_outlineWidth = w; }
    Color shadowColor() const { return m_shadowColor; }
    void SetShadowColor(Color c) { m_shadowColor = c; }
    Vector2 shadowOffset() const { return m_shadowOffset; }
    void SetShadowOffset(Vector2 o) { m_shadowOffset = o; }

    // A caret before character `index` (code points; past the end: after the last one), drawn as a bar
    // `width` canvas units wide over the line's height. An input field sets it while it has focus.
    void ShowCaret(size_t index, Color color, float width);
    void HideCaret() { m_caretVisible = false; }
    bool caretVisible() const { return m_caretVisible; }
    // Where the caret bar for character `index` sits in `layout`: pen x and baseline, pixels.
    static Vector2 CaretPoint(const TextLayout& layout, const std::string& text, size_t index);

    // The font file m_font resolves to.
    const std::string& fontFile() const;
    // The layout in the element's rectangle at `pixelsPerUnit` screen pixels per canvas unit (the
    // canvas scale when none is given); cached until something it depends on changes.
    const TextLayout& Layout(float pixelsPerUnit = 0);
    // The size the text would take on one line per paragraph, canvas units.
    float preferredWidth();
    float preferredHeight();

    void Draw(DrawList& out, const ElementState& element) override;

    // Template fields: m_color, m_raycastTarget, m_text, m_font, m_fontSize, m_alignment,
    // m_horizontalOverflow, m_verticalOverflow, m_lineSpacing, m_bestFit, m_minSize, m_maxSize,
    // m_styleIndex, m_outlineColor, m_outlineWidth, m_shadowColor, m_shadowOffset.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    float CanvasPixelsPerUnit() const;
    const TextLayout& LayoutInBox(float pixelsPerUnit, float boxWidth, float boxHeight);

    std::string m_text;
    std::string m_font = "DejaVu Sans";
    int m_fontSize = 40;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    float m_lineSpacing = 1;
    bool m_bestFit = false;
    int m_minSize = 10, m_maxSize = 40;
    int m_styleIndex = 0;
    Color m_outlineColor = Color::black();
    float m_outlineWidth = 2;
    Color m_shadowColor{0, 0, 0, 0.5f};
    Vector2 m_shadowOffset{2, -2};

    bool m_caretVisible = false;
    size_t m_caretIndex = 0;
    Color m_caretColor = Color::black();
    float m_caretWidth = 3;

    struct CacheKey {
        TextLayoutInput input;
        bool bestFit = false;
        int fontSize = 0, minSize = 0, maxSize = 0;
        float pixelsPerUnit = 0;
        bool operator==(const CacheKey&) const = default;
    };
    CacheKey m_cacheKey;
    bool m_cacheValid = false;
    TextLayout m_layout;
    mutable std::string m_resolvedFamily, m_resolvedFile;
};

// Bends the Text on the same object along an arc: the glyphs stay on a parabola through the middle of
// the text box, each turned to follow it, with the box's two side edges m_curve canvas units below
// the middle (a negative value lifts them: the text smiles). 0 draws straight text.
class TextCurve : public Component {
public:
    float m_curve = 0;

    static const bool registered;
    static bool RegisterType();
};

}  // namespace engine::ui

VDD_ENUM_NAMES(engine::ui::TextAnchor, {{"UpperLeft", engine::ui::TextAnchor::UpperLeft},
                                        {"UpperCenter", engine::ui::TextAnchor::UpperCenter},
                                        {"UpperRight", engine::ui::TextAnchor::UpperRight},
                                        {"MiddleLeft", engine::ui::TextAnchor::MiddleLeft},
                                        {"MiddleCenter", engine::ui::TextAnchor::MiddleCenter},
                                        {"MiddleRight", engine::ui::TextAnchor::MiddleRight},
                                        {"LowerLeft", engine::ui::TextAnchor::LowerLeft},
                                        {"LowerCenter", engine::ui::TextAnchor::LowerCenter},
                                        {"LowerRight", engine::ui::TextAnchor::LowerRight}});
VDD_ENUM_NAMES(engine::ui::HorizontalWrapMode, {{"Wrap", engine::ui::HorizontalWrapMode::Wrap},
                                                {"Overflow", engine::ui::HorizontalWrapMode::Overflow}});
VDD_ENUM_NAMES(engine::ui::VerticalWrapMode, {{"Truncate", engine::ui::VerticalWrapMode::Truncate},
                                              {"Overflow", engine::ui::VerticalWrapMode::Overflow}});
VDD_ENUM_NAMES(engine::ui::TextStyle, {{"Plain", engine::ui::TextStyle::Plain},
                                       {"Outlined", engine::ui::TextStyle::Outlined},
                                       {"Shadowed", engine::ui::TextStyle::Shadowed}});
