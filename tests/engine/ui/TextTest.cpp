/*
 * Checks text from bytes to quads: UTF-8 decoding, line breaking, font fallback, alignment, best
 * fit, outlines and curved text. The plain tests hand a TextLayoutInput straight to LayoutText and
 * work in pixels with no canvas; the fixture tests put a Text under a canvas and read its layout
 * or the quads it draws. Expected values come from the layout's own metrics where they can, so
 * they do not hang on exact glyph sizes. The fonts asked for by family name must be installed, or
 * the file name checks fail.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/Utf8.hpp"

namespace uitest {
namespace {

// Follows symbolic links, so a font reached through an alias compares by its real file. The
// error_code overload reports a missing file without throwing, and the path's own last part is
// used then.
std::string FileName(const std::string& path) {
    std::error_code ec;
    const auto real = std::filesystem::canonical(path, ec);
    return (ec ? std::filesystem::path(path) : real).filename().string();
}

std::string DejaVu() {
    return FontLibrary::Get().ResolveFamily("DejaVu Sans");
}

// The default height of 10000 keeps vertical truncation out of the way; tests about height pass
// their own. Wrapping and truncation are left at the TextLayoutInput defaults, which the tests
// here count on.
TextLayoutInput Input(const std::string& text, float width, float height = 10000, int px = 40) {
    TextLayoutInput in;
    in.text = text;
    in.fontFile = DejaVu();
    in.pixelSize = px;
    in.boxWidth = width;
    in.boxHeight = height;
    return in;
}

// Gives the width without wrapping, as long as the text holds no newline.
float OneLineWidth(const std::string& text) {
    TextLayoutInput in = Input(text, 1e9f);
    in.horizontalOverflow = HorizontalWrapMode::Overflow;
    return LayoutText(in).width;
}

// Wrapping may swallow the space or newline at a break, so both sides of a comparison drop them.
// The order of the remaining characters still counts.
std::u32string WithoutSpaces(const std::u32string& s) {
    std::u32string out;
    for (char32_t c : s)
        if (c != U' ' && c != U'\n') out.push_back(c);
    return out;
}

TEST(UiTextLayoutTest, WrappedLinesNeverExceedTheBoxAndLoseNothing) {
    const std::vector<std::string> texts = {
        "The quick brown fox jumps over the lazy dog and keeps running far away",
        "Supercalifragilisticexpialidocious is one long word",
        "수박을 만들 때까지 과일을 떨어뜨리고 합쳐 보세요",
        "すいかができるまでくだものをおとしてあわせよう。",
        "Score 12345 점수 スコア",
        "Two\nparagraphs, the second one long enough to wrap",
    };
    // At 90 px with 40 px type even a single word has to be split, which is why each text must
    // reach three lines there.
    const float widths[] = {90, 240, 600};
    for (const auto& text : texts)
        for (float w : widths) {
            const TextLayout layout = LayoutText(Input(text, w));
            ASSERT_FALSE(layout.lines.empty()) << text;
            std::u32string shown;
            for (const auto& line : layout.lines) {
                EXPECT_LE(line.width, w + 0.01f) << "'" << text << "' in " << w << " px";
                // Lines do not own glyphs; each one is a range in the array shared by the whole
                // layout.
                for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
                    shown.push_back(layout.glyphs[g].character);
            }
            // Glyphs carry code points, so the source is decoded before comparing. A character
            // lost, doubled or moved at a break shows up here.
            EXPECT_EQ(WithoutSpaces(shown), WithoutSpaces(utf8::Decode(text))) << "'" << text << "' in " << w;
            if (w == 90) {
                EXPECT_GT(layout.lines.size(), 2u) << text;
            }
        }
}

TEST(UiTextLayoutTest, EnglishBreaksOnlyWhereTheNextWordWouldNotFit) {
    const std::string text = "drop fruit merge them and grow a watermelon before the box fills up";
    const float width = 300;
    const TextLayout layout = LayoutText(Input(text, width));
    ASSERT_GT(layout.lines.size(), 1u);
    auto lineText = [&](const TextLine& l) {
        std::u32string s;
        for (size_t g = l.firstGlyph; g < l.firstGlyph + l.glyphCount; ++g)
            s.push_back(layout.glyphs[g].character);
        return utf8::Encode(s);
    };
    // Checks that breaking is greedy: a line plus a space plus the next line's first word must be
    // wider than the box. The last line has no successor and is left out.
    for (size_t i = 0; i + 1 < layout.lines.size(); ++i) {
        const std::string next = lineText(layout.lines[i + 1]);
        // If the next line is a single word, find returns npos and substr takes all of it. A line
        // that began with a space would yield an empty word and most likely fail the check.
        const std::string firstWord = next.substr(0, next.find(' '));
        EXPECT_GT(OneLineWidth(lineText(layout.lines[i]) + " " + firstWord), width) << "line " << i;
    }
}

TEST(UiTextLayoutTest, KoreanAndJapaneseUseTheirFonts) {
    // Asked for by name.
    EXPECT_EQ(FileName(FontLibrary::Get().ResolveFamily("NanumGothic")), "NanumGothic.ttf");
    EXPECT_EQ(FileName(FontLibrary::Get().ResolveFamily("Nanum Gothic")), "NanumGothic.ttf");
    EXPECT_EQ(FileName(FontLibrary::Get().ResolveFamily("IPAGothic")), "ipag.ttf");
    // Korean and Japanese inside an English font come from the fonts that have them.
    const TextLayout layout = LayoutText(Input("Hi 안녕 かな", 2000));
    // Each glyph names the face it came from. A character missing from the layout reads as an
    // empty name, so the comparison fails instead of crashing.
    std::map<char32_t, std::string> faceOf;
    for (const auto& g : layout.glyphs) faceOf[g.character] = FileName(g.face->file());
    EXPECT_EQ(faceOf[U'H'], "DejaVuSans.ttf");
    EXPECT_EQ(faceOf[U'안'], "NanumGothic.ttf");
    EXPECT_EQ(faceOf[U'か'], "ipag.ttf");
    // And a Korean text in the Korean font stays in it.
    TextLayoutInput ko = Input("점수 100", 2000);
    ko.fontFile = FontLibrary::Get().ResolveFamily("NanumGothic");
    // This covers the digits and the space too: they must not switch to another font.
    for (const auto& g : LayoutText(ko).glyphs) EXPECT_EQ(FileName(g.face->file()), "NanumGothic.ttf");
}

TEST(UiTextLayoutTest, AlignmentAndTruncation) {
    TextLayoutInput in = Input("one\ntwo\nthree\nfour", 400, 100);
    const TextLayout truncated = LayoutText(in);
    EXPECT_FALSE(truncated.fits);
    // Lines that end inside the box: the first takes ascent - descent, each next one a line skip.
    const FontFace& f = *truncated.face;
    // n lines need (ascent - descent) + (n - 1) * lineSkip. If both amounts were 47, (100 - 47) /
    // 47 is cut to 1, plus the first line makes 2.
    const size_t fitting = size_t((100 - (f.ascent() - f.descent())) / f.lineSkip()) + 1;
    // Makes sure the box really is too short for all four lines; otherwise the truncation check
    // would prove nothing.
    ASSERT_LT(fitting, 4u);
    EXPECT_EQ(truncated.lines.size(), fitting);
    in.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(LayoutText(in).lines.size(), 4u);
    // Even a box too small for one line keeps the first line.
    EXPECT_EQ(LayoutText(Input("tiny box", 400, 5)).lines.size(), 1u);

    TextLayoutInput centred = Input("Play", 400, 200);
    centred.alignment = TextAnchor::MiddleCenter;
    const TextLayout c = LayoutText(centred);
    // The left edge is floored to a whole pixel: a text 81 wide would start at 159, not 159.5.
    EXPECT_NEAR(c.lines[0].left, std::floor((400 - c.lines[0].width) / 2), 0.01f);
    // Baselines are measured down from the top of the box: the floored top margin plus the ascent,
    // rounded.
    EXPECT_NEAR(c.lines[0].baseline, std::round(std::floor((200 - c.height) / 2) + c.face->ascent()), 0.01f);
    centred.alignment = TextAnchor::LowerRight;
    const TextLayout r = LayoutText(centred);
    EXPECT_NEAR(r.lines[0].left + r.lines[0].width, 400, 1.0f);
}

struct UiTextFixture : UiFixture {};

TEST_F(UiTextFixture, BestFitPicksTheLargestSizeThatFits) {
    GameObject* canvas = MakeCanvas();
    auto* t = Element("t", canvas, {0, 0}, {300, 120})->gameObject().AddComponent<Text>();
    t->SetText("A long title that cannot fit at the largest size");
    t->SetBestFit(true);
    t->SetBestFitRange(10, 80);
    const TextLayout& fitted = t->Layout(1);
    // The size must lie strictly inside the range, or the search could have stopped at a limit and
    // the next check would say nothing about fitting.
    EXPECT_TRUE(fitted.fits);
    EXPECT_LT(fitted.pixelSize, 80);
    EXPECT_GT(fitted.pixelSize, 10);
    // The canvas scale is 1 here, so the 300 x 120 element is also the pixel box. One size up must
    // overflow, which shows that the chosen size is the largest. The comparison needs Text to
    // default to the font that Input uses.
    TextLayoutInput bigger = Input(t->text(), 300, 120, fitted.pixelSize + 1);
    EXPECT_FALSE(LayoutText(bigger).fits);
    for (const auto& line : fitted.lines) EXPECT_LE(line.width, 300.01f);
}

TEST_F(UiTextFixture, TextIsRasterisedAtTheDrawnSizeAndStylesAddAPass) {
    SetScreen(540, 960);  // canvas scale 0.5
    GameObject* canvas = MakeCanvas();
    auto* t = Element("t", canvas, {0, 0}, {600, 100})->gameObject().AddComponent<Text>();
    t->SetText("Best 999");
    t->SetFontSize(40);
    // Font size 40 at canvas scale 0.5 is laid out at 20 px.
    EXPECT_EQ(t->Layout().pixelSize, 20);

    // Each call fills a new DrawList, so the counts belong to one drawing and nothing carries over
    // from the style before.
    auto glyphQuads = [&] {
        DrawList list;
        canvas->GetComponent<Canvas>()->Walk([&](const ElementState& e) {
            if (auto* text = e.object->GetComponent<Text>()) text->Draw(list, e);
            return true;
        });
        return list.quads;
    };
    const auto plain = glyphQuads();
    EXPECT_EQ(plain.size(), 7u);  // the space draws nothing
    // Quads sit inside the element's box on screen: 300 x 50 px around the centre (270, 480).
    for (const auto& q : plain) {
        EXPECT_GE(q.corners[0].x, 270 - 150 - 0.5f);
        EXPECT_LE(q.corners[2].x, 270 + 150 + 0.5f);
        EXPECT_LE(q.corners[2].y, 480 + 25 + 0.5f);
    }
    t->SetStyleIndex(static_cast<int>(TextStyle::Outlined));
    const auto outlined = glyphQuads();
    // Seven outline quads, then seven fill quads, so index 0 and index 7 are the same letter. The
    // assertion guards those accesses.
    ASSERT_EQ(outlined.size(), 14u);
    // The outline is drawn first, in the outline colour, and is larger than the fill.
    EXPECT_EQ(outlined[0].color, t->outlineColor());
    EXPECT_GT(outlined[0].corners[1].x - outlined[0].corners[0].x,
              outlined[7].corners[1].x - outlined[7].corners[0].x);
}

// A curve bends the glyphs along an arch: the middle one stays, the others drop by curve x t^2 (t the
// glyph's place across the box, -1 to 1) and turn with the arch; a zero curve draws straight text.
TEST_F(UiTextFixture, ACurveBendsTheGlyphsAlongAnArch) {
    SetScreen(1080, 1920);  // canvas scale 1: canvas units are pixels
    GameObject* canvas = MakeCanvas();
    RectTransform* box = Element("t", canvas, {0, 0}, {600, 100});
    auto* t = box->gameObject().AddComponent<Text>();
    // Seven equal letters, centred, put index 3 in the middle and give all quads the same shape,
    // so differences come from the curve alone.
    t->SetText("MMMMMMM");
    t->SetFontSize(60);
    t->SetAlignment(TextAnchor::MiddleCenter);
    auto glyphQuads = [&] {
        DrawList list;
        canvas->GetComponent<Canvas>()->Walk([&](const ElementState& e) {
            if (auto* text = e.object->GetComponent<Text>()) text->Draw(list, e);
            return true;
        });
        return list.quads;
    };
    auto centre = [](const UIQuad& q) {
        return Vector2{(q.corners[0].x + q.corners[2].x) / 2, (q.corners[0].y + q.corners[2].y) / 2};
    };
    const auto straight = glyphQuads();
    ASSERT_EQ(straight.size(), 7u);
    auto* curve = box->gameObject().AddComponent<TextCurve>();
    const auto flat = glyphQuads();
    // Exact equality is intended: a newly added curve is flat and must leave the heights
    // untouched.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(centre(flat[i]).y, centre(straight[i]).y);

    curve->m_curve = 40;
    const auto bent = glyphQuads();
    ASSERT_EQ(bent.size(), 7u);
    const float middleX = centre(straight[3]).x;
    for (size_t i = 0; i < 7; ++i) {
        // 300 is half the box width. A glyph 150 px from the middle has tt = 0.5 and drops 40 *
        // 0.25 = 10 px.
        const float tt = (centre(straight[i]).x - middleX) / 300;
        EXPECT_NEAR(centre(bent[i]).y, centre(straight[i]).y - 40 * tt * tt, 0.75f) << i;
    }
    // Turned with the arch: the left glyph's base rises to the right, the right one's falls.
    EXPECT_GT(bent[0].corners[1].y - bent[0].corners[0].y, 1.0f);
    EXPECT_LT(bent[6].corners[1].y - bent[6].corners[0].y, -1.0f);
    EXPECT_NEAR(bent[3].corners[1].y - bent[3].corners[0].y, 0, 0.1f);
}

TEST(UiUtf8Test, MalformedBytesDecodeOneByOne) {
    // The literal is split after \xC3 because b is a hex digit and would otherwise be read as part
    // of that escape.
    const std::string bad =
        "a\xC3"
        "b\xE2\x82"
        "\xFF\xED\xA0\x80z";  // cut sequences, 0xFF, a surrogate
    const std::u32string d = utf8::Decode(bad);
    EXPECT_EQ(d.front(), U'a');
    EXPECT_EQ(d.back(), U'z');
    // Limits what may come out, not how many replacement characters (U+FFFD) there are. The good
    // letters must survive beside the broken bytes.
    for (char32_t c : d) EXPECT_TRUE(c == U'a' || c == U'b' || c == U'z' || c == 0xFFFD);
    EXPECT_EQ(utf8::Length("점수 A"), 4u);
    // Each Hangul syllable takes three bytes, so the second character starts at byte 3.
    EXPECT_EQ(utf8::OffsetOf("점수 A", 1), 3u);
    EXPECT_EQ(utf8::Encode(utf8::Decode("수박 スイカ")), "수박 スイカ");
}

}  // namespace
}  // namespace uitest
