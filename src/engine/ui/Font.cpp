/*
 * Turns a family name or a character into a font file through fontconfig, opens the file as a face
 * at a pixel size, and rasterises its glyphs into atlas pages. A request runs from ResolveFamily
 * or FallbackFile to Face, then to FontFace for metrics, kerning and images; the face comes back
 * to the library through Font to reopen a closed font and through Pack to find room on a page. The
 * library owns faces and pages, while glyphs and outlined faces hold bare pointers to them. Failed
 * lookups and unopenable files are remembered like good results, so they are not tried again.
 */
#include "engine/ui/Font.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

namespace engine::ui {

namespace {

constexpr int kPad = 1;  // free pixels around every glyph, so filtering never bleeds a neighbour in

// Ids start at 1 and are not reused, so a page made after a trim cannot pass for a dropped one
// that had the same address.
uint64_t NextPageId() {
    static uint64_t id = 0;
    return ++id;
}

// "Nanum Gothic" becomes "nanumgothic". The casts to unsigned char are needed because isspace and
// tolower are undefined for negative char values, which UTF-8 bytes can be.
std::string Normalised(std::string_view family) {
    std::string out;
    for (char ch : family)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    return out;
}

// The result is a fontconfig language tag, or null to add no hint: U+AC00 gives "ko", U+3042 gives
// "ja", U+0041 gives null.
const char* LanguageHint(char32_t c) {
    const bool hangul = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
                        (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF);
    if (hangul) return "ko";
    const bool japanese = (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
                          (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
                          (c >= 0xFF00 && c <= 0xFFEF);
    if (japanese) return "ja";
    return nullptr;
}

}  // namespace

GlyphPage::GlyphPage() : m_id(NextPageId()) {
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    // Transparent white, so that a filtered edge fades to white rather than to black.
    if (m_surface) SDL_FillRect(m_surface, nullptr, 0x00FFFFFFu);
}

GlyphPage::~GlyphPage() {
    if (m_surface) SDL_FreeSurface(m_surface);
}

// Packs in shelves, left to right and then downwards. On an empty page a 10 x 12 image lands at
// (1, 1) and moves the cursor to 11, so the next starts at x = 12 with column 11 left free. A
// shelf is as tall as its tallest image; the one below this would start at 13 and place images at
// y = 14. outX and outY are written only on success.
bool GlyphPage::Insert(SDL_Surface* source, int sx, int sy, int w, int h, int& outX, int& outY) {
    if (!m_surface || w + kPad > kSize || h + kPad > kSize) return false;
    if (m_cursorX + w + kPad > kSize) {
        m_shelfY += m_shelfHeight + kPad;
        m_cursorX = 0;
        m_shelfHeight = 0;
    }
    // A shelf closed just above stays closed even when this fails; a lower image may still fit on
    // the new one later.
    if (m_shelfY + h + kPad > kSize) return false;
    SDL_Rect src{sx, sy, w, h};
    SDL_Rect dst{m_cursorX + kPad, m_shelfY + kPad, w, h};
    // Copies the pixels as they are; blending would mix the glyph's alpha into the page instead of
    // storing it.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(source, &src, m_surface, &dst) != 0) return false;
    outX = dst.x;
    outY = dst.y;
    m_cursorX += w + kPad;
    m_shelfHeight = std::max(m_shelfHeight, h);
    ++m_version;
    return true;
}

FontFace::~FontFace() {
    if (m_font) TTF_CloseFont(m_font);
}

// The reference stays valid while the face lives, since unordered_map does not move its elements
// when it grows and entries are not erased.
const GlyphMetrics& FontFace::Metrics(char32_t c) {
    if (m_plain) return m_plain->Metrics(c);
    auto it = m_metrics.find(c);
    if (it != m_metrics.end()) return it->second;
    TTF_Font* font = Font();
    if (!font) {
        static const GlyphMetrics none;
        return none;
    }
    GlyphMetrics m;
    const Uint32 ch = static_cast<Uint32>(c);
    m.provided = TTF_GlyphIsProvided32(font, ch) != 0;
    // A failed query also resets `provided`, so HasGlyph answers false and the empty metrics are
    // cached.
    if (TTF_GlyphMetrics32(font, ch, &m.minX, &m.maxX, &m.minY, &m.maxY, &m.advance) != 0) m = GlyphMetrics{};
    return m_metrics.emplace(c, m).first->second;
}

int FontFace::Kerning(char32_t left, char32_t right) {
    if (m_plain) return m_plain->Kerning(left, right);
    // Answered before Font() is called, so a font without kerning is not reopened, and no other
    // face closed, just to learn zero.
    if (!m_kerning) return 0;
    const uint64_t pair = static_cast<uint64_t>(left) << 32 | static_cast<uint32_t>(right);
    if (auto it = m_kerningPairs.find(pair); it != m_kerningPairs.end()) return it->second;
    TTF_Font* font = Font();
    if (!font) return 0;
    const int k = TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(left), static_cast<Uint32>(right));
    m_kerningPairs.emplace(pair, k);
    return k;
}

// The pointer is good until TrimGlyphs clears the cache. A font that cannot be opened returns
// before anything is stored.
const AtlasGlyph* FontFace::Glyph(char32_t c) {
    if (auto it = m_glyphs.find(c); it != m_glyphs.end()) return it->second.get();
    std::unique_ptr<AtlasGlyph> glyph;
    const GlyphMetrics& m = Metrics(c);
    TTF_Font* font = Font();  // after the metrics: an outlined face's plain one may open meanwhile
    if (!font) return nullptr;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
    // The scan below reads alpha as the top byte of a 32-bit pixel, which holds for this format
    // only.
    if (s && s->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(s) == 0) {
        // The rendered surface is a one-glyph line: the pen starts where no pixel would fall left of
        // the surface, the baseline sits at the ascent (lower when the glyph rises above it), and an
        // outline grows all of it by its width on every side. Keep only the inked pixels.
        const int ascent = m_plain ? m_plain->m_ascent : m_ascent;
        // With minX = -2 and an outline of 3 the pen is at x = 5, so ink starting at x = 0 gets
        // left = -5. With an ascent of 20 and maxY = 23 the baseline drops to 23, plus the
        // outline.
        const int penX = std::max(0, -m.minX) + m_outline;
        const int baseline = ascent + std::max(0, m.maxY - ascent) + m_outline;
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                              static_cast<ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        }
        SDL_UnlockSurface(s);
        // When no pixel has alpha, x1 and y1 are still -1, and the glyph stays null.
        if (x1 >= x0 && y1 >= y0) {
            AtlasGlyph g;
            if (FontLibrary::Get().Pack(s, x0, y0, x1 - x0 + 1, y1 - y0 + 1, g)) {
                g.left = x0 - penX;
                g.top = baseline - y0;
                glyph = std::make_unique<AtlasGlyph>(g);
            } else {
                spdlog::warn("font: glyph U+{:04X} of {} at {} px does not fit an atlas page",
                             static_cast<uint32_t>(c), m_file, m_pixelSize);
            }
        }
    }
    if (s) SDL_FreeSurface(s);
    // Null is stored too, so a space is not rendered again each time it is met.
    return m_glyphs.emplace(c, std::move(glyph)).first->second.get();
}

_TTF_Font* FontFace::Font() {
    return FontLibrary::Get().Open(*this);
}

FontLibrary& FontLibrary::Get() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    // SDL_ttf may already be running, in which case it is used as it is. On failure m_ttfReady
    // stays false, and Face and Open answer null.
    m_ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!m_ttfReady) spdlog::error("font: SDL_ttf could not start: {}", TTF_GetError());
}

FontLibrary::~FontLibrary() {
    m_open.clear();
    m_faces.clear();  // outlined faces point at plain ones, but only read them while alive
    m_pages.clear();
    if (m_fontconfig) FcConfigDestroy(m_fontconfig);
}

_FcConfig* FontLibrary::Fontconfig() {
    // A configuration of our own, so that nothing is left behind at exit (the shared one leaks).
    if (!m_fontconfig && !m_fontconfigFailed) {
        m_fontconfig = FcInitLoadConfigAndFonts();
        if (!m_fontconfig) {
            // Remembered so that loading is tried and logged once; later calls return null
            // straight away.
            m_fontconfigFailed = true;
            spdlog::error("font: fontconfig could not start; no font families can be found");
        }
    }
    return m_fontconfig;
}

std::string FontLibrary::ResolveFamily(std::string_view family) {
    if (auto it = m_families.find(family); it != m_families.end()) return it->second;
    std::string file;
    if (FcConfig* config = Fontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        const std::string name(family.empty() ? std::string_view("sans-serif") : family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        // Both substitutions must come before FcFontMatch: the first applies the configuration's
        // rules, the second fills in what is still unset.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            // The path belongs to `match`, so it is copied into `file` before the match is
            // destroyed.
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            bool same = false;
            FcChar8* got = nullptr;
            // A font can list several family names, for instance in different languages; one equal
            // name is enough.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
                if (Normalised(reinterpret_cast<const char*>(got)) == Normalised(name)) same = true;
            if (!same && !family.empty())
                spdlog::warn("font: family '{}' is not installed; using {}", name,
                             file.empty() ? "nothing" : file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (file.empty()) spdlog::error("font: no font file for family '{}'", std::string(family));
    // An empty result is stored as well, which keeps the messages above to once per name.
    m_families.emplace(std::string(family), file);
    return file;
}

std::string FontLibrary::FallbackFile(char32_t c) {
    if (auto it = m_fallbacks.find(c); it != m_fallbacks.end()) return it->second;
    std::string file;
    if (FcConfig* config = Fontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* set = FcCharSetCreate();
        FcCharSetAddChar(set, static_cast<FcChar32>(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, set);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        if (const char* lang = LanguageHint(c))
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcCharSet* has = nullptr;
            FcChar8* path = nullptr;
            // fontconfig answers its best match even when no font has the character.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                FcCharSetHasChar(has, static_cast<FcChar32>(c)) &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        // The pattern holds its own reference to the set, so both are released here.
        FcCharSetDestroy(set);
        FcPatternDestroy(pattern);
    }
    m_fallbacks.emplace(c, file);
    return file;
}

FontFace* FontLibrary::Face(const std::string& file, int pixelSize, int outline) {
    // Clamped before the key is built, so sizes 600 and 512 share one face.
    pixelSize = std::clamp(pixelSize, 1, 512);
    outline = std::clamp(outline, 0, 64);
    const auto key = std::make_tuple(file, pixelSize, outline);
    if (auto it = m_faces.find(key); it != m_faces.end()) return it->second.get();
    if (!m_ttfReady || file.empty()) return nullptr;
    // Failure counts for the file, not the size: once it has failed, new faces of it are refused
    // at other sizes too.
    if (std::find(m_failedFiles.begin(), m_failedFiles.end(), file) != m_failedFiles.end()) return nullptr;
    // The call goes one level deep, as the plain face has outline 0. Its pointer stays valid
    // because faces are held by unique_ptr and are not removed before the library ends.
    FontFace* plain = outline > 0 ? Face(file, pixelSize, 0) : nullptr;
    if (outline > 0 && !plain) return nullptr;
    auto face = std::unique_ptr<FontFace>(new FontFace());
    face->m_file = file;
    face->m_pixelSize = pixelSize;
    face->m_outline = outline;
    face->m_plain = plain;
    // Open puts the face's address in m_open on success, so nothing after this may drop the face.
    // On failure it is not listed there and can be discarded.
    TTF_Font* font = Open(*face);
    if (!font) return nullptr;
    if (plain) {
        // Taken from the plain face, so that outlined and filled text share one baseline and line
        // spacing.
        face->m_ascent = plain->m_ascent, face->m_descent = plain->m_descent;
        face->m_height = plain->m_height, face->m_lineSkip = plain->m_lineSkip;
    } else {
        face->m_ascent = TTF_FontAscent(font);
        face->m_descent = TTF_FontDescent(font);
        face->m_height = TTF_FontHeight(font);
        face->m_lineSkip = TTF_FontLineSkip(font);
        face->m_kerning = TTF_GetFontKerning(font) != 0;
    }
    FontFace* raw = face.get();
    m_faces.emplace(key, std::move(face));
    return raw;
}

_TTF_Font* FontLibrary::Open(FontFace& face) {
    // Counted even when the font is already open; this order decides which face is closed next.
    face.m_lastUse = ++m_uses;
    if (face.m_font) return face.m_font;
    if (!m_ttfReady) return nullptr;
    if (std::find(m_failedFiles.begin(), m_failedFiles.end(), face.m_file) != m_failedFiles.end())
        return nullptr;
    TTF_Font* font = TTF_OpenFont(face.m_file.c_str(), face.m_pixelSize);
    if (!font) {
        spdlog::error("font: cannot open {}: {}", face.m_file, TTF_GetError());
        m_failedFiles.push_back(face.m_file);
        return nullptr;
    }
    // The outline belongs to the opened font, so it has to be set again after each reopening.
    if (face.m_outline > 0) TTF_SetFontOutline(font, face.m_outline);
    face.m_font = font;
    if (m_open.size() < FontFace::kOpenFaces) {
        m_open.push_back(&face);
        return font;
    }
    // The face asked for is the most recent use, so the one closed is never it.
    auto oldest = std::min_element(m_open.begin(), m_open.end(), [](const FontFace* a, const FontFace* b) {
        return a->m_lastUse < b->m_lastUse;
    });
    // The closed face's pointer is nulled so that Font() reopens it on demand and its destructor
    // does not close it twice. The new face takes over the slot, which keeps m_open at kOpenFaces
    // entries.
    TTF_CloseFont((*oldest)->m_font);
    (*oldest)->m_font = nullptr;
    *oldest = &face;
    return font;
}

void FontLibrary::TrimGlyphs(size_t maxPages) {
    if (m_pages.size() <= maxPages) return;
    spdlog::info("font: {} glyph pages in use; starting them afresh", m_pages.size());
    // Glyphs go before the pages they point into. Metrics and kerning stay, so existing layouts
    // can still be measured without opening fonts.
    for (auto& [key, face] : m_faces) face->m_glyphs.clear();
    m_pages.clear();
#ifdef __GLIBC__
    // The pages are large blocks amid the heap: hand their memory back rather than keep it.
    malloc_trim(0);
#endif
}

bool FontLibrary::Pack(SDL_Surface* source, int sx, int sy, int w, int h, AtlasGlyph& out) {
    // Checked first, so an image too large for a page does not add an empty one.
    if (w + kPad > GlyphPage::kSize || h + kPad > GlyphPage::kSize) return false;
    // Older pages are tried first, which fills room they have left. Pages sit behind unique_ptr,
    // so AtlasGlyph::page survives growth of the vector.
    for (auto& page : m_pages)
        if (page->Insert(source, sx, sy, w, h, out.x, out.y)) {
            out.page = page.get();
            out.width = w, out.height = h;
            return true;
        }
    m_pages.push_back(std::make_unique<GlyphPage>());
    GlyphPage* page = m_pages.back().get();
    if (!page->Insert(source, sx, sy, w, h, out.x, out.y)) return false;
    out.page = page;
    out.width = w, out.height = h;
    return true;
}

}  // namespace engine::ui
