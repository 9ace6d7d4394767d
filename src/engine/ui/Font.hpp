// Fonts for interface text: families found through fontconfig, opened with SDL2_ttf at pixel sizes,
// and glyphs rasterised once into shared atlas pages.
//
// Rules:
// - A family name ("DejaVu Sans", "NanumGothic", "IPAGothic"; case and blanks do not matter) resolves
//   to a font file once; an unknown family gets fontconfig's default, logged once.
// - A face is one file at one pixel size, optionally outlined by a width in pixels; faces and their
//   glyph metrics are cached for the life of the library. An outlined face renders the glyph grown by
//   its outline on every side and places it with the plain face's metrics, so outline and fill line up.
// - Only the kOpenFaces most recently used faces hold their font open (SDL_ttf keeps a glyph cache
//   and FreeType its tables for each, and a text whose scale is tweened passes through a size a
//   frame); a closed face keeps its metrics, kerning and glyph images and opens again only for ones
//   it has not seen.
//   Faces themselves never go, so layouts may keep pointing at them.
// - A character the face lacks is taken from a fallback font that has it (fontconfig, with a language
//   hint from the script: Hangul asks for Korean, kana and CJK ideographs for Japanese).
// - Glyph images are white with coverage in alpha (ARGB8888) and are tinted when drawn. Pages are
//   1024 x 1024; each page counts versions so a renderer knows when to upload it again.
// - Main thread only. Nothing throws; a font that cannot be opened answers none and is logged once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

struct SDL_Surface;
// The libraries' own tag names, declared so this header needs neither library.
struct _TTF_Font;  // NOLINT(bugprone-reserved-identifier)
struct _FcConfig;  // NOLINT(bugprone-reserved-identifier)

namespace engine::ui {

class GlyphPage;

struct GlyphMetrics {
    bool provided = false;   // the face has its own glyph for the character
    int advance = 0;         // pen advance, pixels
    int minX = 0, maxX = 0;  // horizontal extent from the pen
    int minY = 0, maxY = 0;  // vertical extent from the baseline, y up
};

// A glyph image in an atlas page: its rectangle there (top-left origin) and where its top-left corner
// sits from the pen on the baseline (`left` to the right, `top` above).
struct AtlasGlyph {
    const GlyphPage* page = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
};

class GlyphPage {
public:
    static constexpr int kSize = 1024;
    GlyphPage();
    ~GlyphPage();
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    uint64_t id() const { return m_id; }
    uint64_t version() const { return m_version; }
    SDL_Surface* surface() const { return m_surface; }
    // Copies a w x h image into free space; false when the page is full.
    bool Insert(SDL_Surface* source, int sx, int sy, int w, int h, int& outX, int& outY);

private:
    uint64_t m_id;
    uint64_t m_version = 0;
    SDL_Surface* m_surface = nullptr;
    int m_shelfY = 0, m_shelfHeight = 0, m_cursorX = 0;
};

class FontFace {
public:
    // Faces with their font open at one time; more, and the least recently used one closes.
    static constexpr size_t kOpenFaces = 24;

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& file() const { return m_file; }
    int pixelSize() const { return m_pixelSize; }
    int outline() const { return m_outline; }
    // Line metrics of the plain face, pixels (descent is negative).
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int height() const { return m_height; }
    int lineSkip() const { return m_lineSkip; }

    bool HasGlyph(char32_t c) { return Metrics(c).provided; }
    const GlyphMetrics& Metrics(char32_t c);
    // Extra advance between two characters of this face (usually zero or negative).
    int Kerning(char32_t left, char32_t right);
    // The glyph's image, rasterised on first use; none for a blank glyph (a space).
    const AtlasGlyph* Glyph(char32_t c);

    bool isOpen() const { return m_font != nullptr; }

private:
    friend class FontLibrary;
    FontFace() = default;
    // The face's font, opened again when it was closed; none when it cannot be.
    _TTF_Font* Font();

    std::string m_file;
    int m_pixelSize = 0, m_outline = 0;
    _TTF_Font* m_font = nullptr;
    uint64_t m_lastUse = 0;       // the library's use count when the font was last asked for
    FontFace* m_plain = nullptr;  // outlined faces take their metrics from the plain face
    int m_ascent = 0, m_descent = 0, m_height = 0, m_lineSkip = 0;
    bool m_kerning = true;
    std::unordered_map<char32_t, GlyphMetrics> m_metrics;
    std::unordered_map<uint64_t, int> m_kerningPairs;  // left << 32 | right; a layout needs no open font
    std::unordered_map<char32_t, std::unique_ptr<AtlasGlyph>> m_glyphs;  // null entry: blank glyph
};

class FontLibrary {
public:
    static FontLibrary& Get();
    ~FontLibrary();

    // The font file for a family, "" when fontconfig knows no font at all.
    std::string ResolveFamily(std::string_view family);
    // A font file that has `c`, "" when none does.
    std::string FallbackFile(char32_t c);
    // The face of `file` at `pixelSize` (clamped to 1..512), outlined by `outline` pixels; none when
    // the file cannot be opened.
    FontFace* Face(const std::string& file, int pixelSize, int outline = 0);

    const std::vector<std::unique_ptr<GlyphPage>>& pages() const { return m_pages; }
    // When more than `maxPages` pages are in use, forgets every glyph image (they are rasterised
    // again as they are drawn). Call only between frames: draw lists point into the pages.
    void TrimGlyphs(size_t maxPages);
    size_t faceCount() const { return m_faces.size(); }
    // Faces holding their font open (at most FontFace::kOpenFaces).
    size_t openFaceCount() const { return m_open.size(); }

    // Places a glyph image in a page (a new page when all are full); false when it is larger than a page.
    bool Pack(SDL_Surface* source, int sx, int sy, int w, int h, AtlasGlyph& out);

private:
    friend class FontFace;
    FontLibrary();
    _FcConfig* Fontconfig();
    // Opens `face`'s font, closing the least recently used open face past kOpenFaces.
    _TTF_Font* Open(FontFace& face);
    _FcConfig* m_fontconfig = nullptr;
    bool m_fontconfigFailed = false;
    std::map<std::string, std::string, std::less<>> m_families;
    std::unordered_map<char32_t, std::string> m_fallbacks;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<FontFace>> m_faces;
    std::vector<std::string> m_failedFiles;
    std::vector<std::unique_ptr<GlyphPage>> m_pages;
    std::vector<FontFace*> m_open;  // faces whose font is open
    uint64_t m_uses = 0;
    bool m_ttfReady = false;
};

}  // namespace engine::ui
