#include "engine/render/Sprite.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/Assets.hpp"
#include "engine/render/RenderBackend.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace render {

namespace {

// Above this a sprite is drawn from a scaled-up bitmap instead: no display needs more.
constexpr int kMaxRasterSide = 2048;
constexpr int kMinRasterSide = 8;
// Re-rasterise only when drawn this much larger than the bitmap, and then in steps of 2^(1/3),
// so a fruit growing in makes a handful of bitmaps, not one per frame.
constexpr float kGrowThreshold = 1.25f;
constexpr float kStepsPerOctave = 3;

// Never destroyed: sprites held by other statics may go after it at exit.
std::vector<SpriteImage*>& LiveImages() {
    static auto* live = new std::vector<SpriteImage*>();
    return *live;
}

void TrackTexture(SpriteImage& image) {
    if (image.liveSlot >= 0) return;
    image.liveSlot = static_cast<int32_t>(LiveImages().size());
    LiveImages().push_back(&image);
}

void DropTexture(SpriteImage& image) {
    if (image.texture) SDL_DestroyTexture(image.texture);
    image.texture = nullptr;
    image.owner = nullptr;
    image.rasterWidth = image.rasterHeight = 0;
    if (image.liveSlot < 0) return;
    auto& live = LiveImages();
    const size_t slot = static_cast<size_t>(image.liveSlot);
    live[slot] = live.back();
    live[slot]->liveSlot = static_cast<int32_t>(slot);
    live.pop_back();
    image.liveSlot = -1;
}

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
        if (error) *error = err ? err->message : "not an SVG document";
        if (err) g_error_free(err);
        return nullptr;
    }
    rsvg_handle_set_dpi(h, 96);
    return RsvgPtr(h);
}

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

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

}  // namespace

SpriteImage::~SpriteImage() {
    DropTexture(*this);
}

Color32 ToColor32(Color c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void UnpremultiplyAndBleed(std::vector<uint32_t>& px, int w, int h) {
    for (uint32_t& p : px) {
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255) continue;
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        p = (a << 24) | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
    }
    BleedTransparent(px, w, h);
}

void BleedTransparent(std::vector<uint32_t>& px, int w, int h) {
    // A transparent pixel takes the average colour of its visible neighbours (alpha stays 0), so a
    // filtering renderer blends an edge toward its own colour rather than toward black.
    const std::vector<uint32_t> src = px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = px[static_cast<size_t>(y) * w + x];
            if (p >> 24) continue;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const uint32_t q = src[static_cast<size_t>(ny) * w + nx];
                    if ((q >> 24) == 0) continue;
                    r += (q >> 16) & 0xff;
                    g += (q >> 8) & 0xff;
                    b += q & 0xff;
                    ++n;
                }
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
    RsvgPtr h = ParseSvg(svgText, error);
    if (!h) return std::nullopt;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cairo could not make the bitmap";
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(h.get(), cr, &viewport, &err);
    cairo_destroy(cr);
    if (!ok) {
        if (error) *error = err ? err->message : "librsvg could not draw it";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    // Cairo's ARGB32 is a native-endian 0xAARRGGBB word, the same layout as SDL's ARGB8888.
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * width, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    cairo_surface_destroy(surface);
    UnpremultiplyAndBleed(out, width, height);
    return out;
}

int LiveTextureCount() {
    return static_cast<int>(LiveImages().size());
}

void ReleaseTextures() {
    while (!LiveImages().empty()) DropTexture(*LiveImages().back());
}

namespace {

bool Upload(SpriteImage& image, SDL_Renderer* renderer, const uint32_t* pixels, int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!tex) {
        spdlog::error("render: no {}x{} texture for {}: {}", w, h, image.sourcePath, SDL_GetError());
        return false;
    }
    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    DropTexture(image);
    image.texture = tex;
    image.owner = renderer;
    image.rasterWidth = w;
    image.rasterHeight = h;
    TrackTexture(image);
    return true;
}

void Fail(SpriteImage& image, const std::string& why) {
    if (!image.failed) spdlog::error("render: cannot draw {}: {}", image.sourcePath, why);
    image.failed = true;
}

}  // namespace

SDL_Texture* SpriteTexture(const Sprite& sprite, SDL_Renderer* renderer, float wantedW, float wantedH) {
    SpriteImage& image = sprite.image();
    if (image.failed || !renderer) return nullptr;
    if (image.texture && image.owner != renderer) DropTexture(image);

    if (!image.fixedPixels.empty()) {
        if (!image.texture)
            Upload(image, renderer, image.fixedPixels.data(), image.fixedWidth, image.fixedHeight);
        return image.texture;
    }

    if (!(wantedW > 0)) wantedW = 1;
    if (!(wantedH > 0)) wantedH = 1;
    if (image.texture && wantedW <= image.rasterWidth * kGrowThreshold &&
        wantedH <= image.rasterHeight * kGrowThreshold)
        return image.texture;

    const Vector2 nominal = sprite.pixelSize();
    float factor = std::max(wantedW / nominal.x, wantedH / nominal.y);
    factor = std::exp2(std::ceil(std::log2(factor) * kStepsPerOctave) / kStepsPerOctave);
    if (image.texture) factor = std::max(factor, image.rasterWidth / nominal.x);
    const float longest = std::max(nominal.x, nominal.y) * factor;
    if (longest > kMaxRasterSide) factor *= kMaxRasterSide / longest;
    const float shortest = std::min(nominal.x, nominal.y) * factor;
    if (shortest < kMinRasterSide) factor *= kMinRasterSide / shortest;
    const int w = std::clamp(static_cast<int>(std::ceil(nominal.x * factor - 1e-3f)), 1, kMaxRasterSide);
    const int h = std::clamp(static_cast<int>(std::ceil(nominal.y * factor - 1e-3f)), 1, kMaxRasterSide);
    if (image.texture && w <= image.rasterWidth && h <= image.rasterHeight) return image.texture;

    std::string error;
    auto pixels = RasteriseSvg(image.svgText, w, h, &error);
    if (!pixels) {
        Fail(image, error);
        return nullptr;
    }
    Upload(image, renderer, pixels->data(), w, h);
    return image.texture;
}

void GeometrySink::BeginItem(const Renderer& renderer, const Sprite* sprite) {
    m_open = true;
    GeometryItem item;
    item.layer = renderer.sortingLayerValue();
    item.order = renderer.sortingOrder;
    item.sequence = renderer.GetInstanceID();
    const int layer = renderer.gameObject().layer;
    item.layerBit = layer >= 0 && layer < 32 ? (1u << layer) : 0u;
    item.sprite = sprite;
    item.firstVertex = static_cast<uint32_t>(m_vertices.size());
    m_items.push_back(item);
}

void GeometrySink::AddQuad(const Vector3 c[4], Color32 color, float u0, float v0, float u1, float v1) {
    if (!m_open) return;
    m_vertices.push_back({c[0], color, u0, v1});
    m_vertices.push_back({c[1], color, u1, v1});
    m_vertices.push_back({c[2], color, u1, v0});
    m_vertices.push_back({c[3], color, u0, v0});
    GeometryItem& item = m_items.back();
    const float w = (c[1] - c[0]).Length(), h = (c[3] - c[0]).Length();
    item.quadWorldSize = {std::max(item.quadWorldSize.x, w), std::max(item.quadWorldSize.y, h)};
}

void GeometrySink::EndItem() {
    if (!m_open) return;
    m_open = false;
    GeometryItem& item = m_items.back();
    item.vertexCount = static_cast<uint32_t>(m_vertices.size()) - item.firstVertex;
    if (item.vertexCount == 0) {
        m_items.pop_back();
        return;
    }
    Vector3 lo = m_vertices[item.firstVertex].position, hi = lo;
    for (uint32_t i = item.firstVertex; i < item.firstVertex + item.vertexCount; ++i) {
        const Vector3 p = m_vertices[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    item.center = (lo + hi) * 0.5f;
    item.radius = (hi - lo).Length() * 0.5f;
}

void QuadBatch::Begin(SDL_Renderer* renderer) {
    m_renderer = renderer;
    m_texture = nullptr;
    m_vertices.clear();
    m_drawCalls = 0;
    m_quads = 0;
}

void QuadBatch::Add(SDL_Texture* texture, const SDL_Vertex quad[4]) {
    if (texture != m_texture) {
        Flush();
        m_texture = texture;
    }
    m_vertices.insert(m_vertices.end(), quad, quad + 4);
    // SDL's software renderer draws an upright rectangle as a scaled copy, which cannot turn a
    // texture: a quad turned by 90 or 270 degrees (its u edge vertical) comes out mirrored. A
    // hundredth of a pixel off upright sends it down the triangle path, which maps it right.
    if (texture) {
        SDL_Vertex* q = &m_vertices[m_vertices.size() - 4];
        if (std::fabs(q[1].position.x - q[0].position.x) < 1e-3f && q[1].tex_coord.x != q[0].tex_coord.x)
            q[1].position.x += 0.01f;
    }
    ++m_quads;
}

void QuadBatch::Flush() {
    if (m_vertices.empty() || !m_renderer) return;
    const size_t quads = m_vertices.size() / 4;
    // The index pattern is the same for every batch: grow it once, reuse it after.
    while (m_indices.size() < quads * 6) {
        const int b = static_cast<int>(m_indices.size() / 6) * 4;
        for (int i : {0, 1, 2, 0, 2, 3}) m_indices.push_back(b + i);
    }
    SDL_RenderGeometry(m_renderer, m_texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(quads * 6));
    ++m_drawCalls;
    m_vertices.clear();
}

}  // namespace render

// ---- Sprite ----

Sprite::~Sprite() = default;

std::string Sprite::path() const {
    return m_atlasName.empty() ? m_name : m_atlasName + "/" + m_name;
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height,
                                       std::vector<uint32_t> pixels) {
    return Create(std::move(name), width, height, std::move(pixels), Settings{});
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height, std::vector<uint32_t> pixels,
                                       const Settings& settings) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) {
        spdlog::error("render: sprite '{}' needs {}x{} pixels, got {}", name, width, height, pixels.size());
        return nullptr;
    }
    std::shared_ptr<Sprite> s(new Sprite());
    s->m_name = std::move(name);
    s->m_pixelSize = {static_cast<float>(width), static_cast<float>(height)};
    s->m_settings = settings;
    if (!(s->m_settings.pixelsPerUnit > 0)) s->m_settings.pixelsPerUnit = 100;
    s->m_image = std::make_unique<render::SpriteImage>();
    s->m_image->sourcePath = "generated sprite " + s->m_name;
    render::BleedTransparent(pixels, width, height);
    s->m_image->fixedPixels = std::move(pixels);
    s->m_image->fixedWidth = width;
    s->m_image->fixedHeight = height;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromSvgFile(const std::string& path, std::string name,
                                            const Settings& settings) {
    const std::string full = Assets::Path(path);
    auto text = render::ReadFile(full);
    if (!text) {
        spdlog::error("render: cannot read {}", full);
        return nullptr;
    }
    std::string error;
    auto size = render::SvgIntrinsicSize(*text, &error);
    if (!size) {
        spdlog::error("render: {} is not usable SVG: {}", full, error);
        return nullptr;
    }
    std::shared_ptr<Sprite> s(new Sprite());
    s->m_name = std::move(name);
    s->m_pixelSize = *size;
    s->m_settings = settings;
    if (!(s->m_settings.pixelsPerUnit > 0)) s->m_settings.pixelsPerUnit = 100;
    s->m_image = std::make_unique<render::SpriteImage>();
    s->m_image->svgText = std::move(*text);
    s->m_image->sourcePath = full;
    return s;
}

// ---- SpriteAtlas ----

namespace {

std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>>& LoadedAtlases() {
    static std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
    return atlases;
}

bool LogOnce(const std::string& key) {
    static std::set<std::string, std::less<>> logged;
    return logged.insert(key).second;
}

std::string_view AtlasName(std::string_view name) {
    if (name.starts_with("Atlas/")) name.remove_prefix(6);
    return name;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Find(std::string_view name) {
    auto& atlases = LoadedAtlases();
    auto it = atlases.find(AtlasName(name));
    return it == atlases.end() ? nullptr : it->second;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::string_view requested) {
    const std::string_view name = AtlasName(requested);
    if (auto found = Find(name)) return found;
    const std::string folder = Assets::Path("art/Atlas/" + std::string(name));
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string_view::npos || !fs::is_directory(folder, ec)) {
        if (LogOnce("atlas:" + std::string(name)))
            spdlog::error("render: no sprite atlas '{}' at {}", name, folder);
        return nullptr;
    }

    // Optional settings beside the art.
    Sprite::Settings defaults;
    nlohmann::json perSprite = nlohmann::json::object();
    if (auto text = render::ReadFile(folder + "/atlas.json")) {
        try {
            const auto j = nlohmann::json::parse(*text);
            defaults.pixelsPerUnit = j.value("pixelsPerUnit", defaults.pixelsPerUnit);
            if (j.contains("pivot")) j.at("pivot").get_to(defaults.pivot);
            if (j.contains("sprites")) perSprite = j.at("sprites");
        } catch (const std::exception& e) {
            spdlog::error("render: {}/atlas.json ignored: {}", folder, e.what());
        }
    }

    std::vector<fs::path> files;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".svg") files.push_back(it->path());
    std::sort(files.begin(), files.end());

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->m_name = std::string(name);
    for (const fs::path& file : files) {
        const std::string spriteName = file.stem().string();
        Sprite::Settings settings = defaults;
        try {
            if (perSprite.contains(spriteName)) {
                const auto& s = perSprite.at(spriteName);
                settings.pixelsPerUnit = s.value("pixelsPerUnit", settings.pixelsPerUnit);
                if (s.contains("pivot")) s.at("pivot").get_to(settings.pivot);
                if (s.contains("border")) {
                    const auto& b = s.at("border");
                    settings.border = {b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                                       b.at(3).get<float>()};
                }
            }
        } catch (const std::exception& e) {
            spdlog::error("render: settings of {}/{} ignored: {}", atlas->m_name, spriteName, e.what());
            settings = defaults;
        }
        auto sprite = Sprite::FromSvgFile(file.string(), spriteName, settings);
        if (!sprite) continue;
        sprite->m_atlasName = atlas->m_name;
        atlas->m_sprites.push_back(std::move(sprite));
    }
    spdlog::debug("render: atlas '{}' loaded, {} sprites", atlas->m_name, atlas->m_sprites.size());
    LoadedAtlases().emplace(atlas->m_name, atlas);
    return atlas;
}

bool SpriteAtlas::Unload(std::string_view name) {
    auto& atlases = LoadedAtlases();
    auto it = atlases.find(AtlasName(name));
    if (it == atlases.end()) return false;
    atlases.erase(it);
    return true;
}

void SpriteAtlas::UnloadUnusedAssets() {
    render::PurgeUnusedAnimationClips();
}

SpritePtr SpriteAtlas::LoadSprite(std::string_view path) {
    if (path.starts_with("Atlas/")) path.remove_prefix(6);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        if (LogOnce("sprite:" + std::string(path)))
            spdlog::error("render: sprite '{}' names no atlas; write <atlas>/<sprite>", path);
        return nullptr;
    }
    auto atlas = Load(path.substr(0, slash));
    return atlas ? atlas->GetSprite(path.substr(slash + 1)) : nullptr;
}

SpritePtr SpriteAtlas::GetSprite(std::string_view spriteName) const {
    auto it = std::lower_bound(m_sprites.begin(), m_sprites.end(), spriteName,
                               [](const SpritePtr& s, std::string_view n) { return s->name() < n; });
    if (it != m_sprites.end() && (*it)->name() == spriteName) return *it;
    if (std::find(m_missingLogged.begin(), m_missingLogged.end(), spriteName) == m_missingLogged.end()) {
        m_missingLogged.emplace_back(spriteName);
        spdlog::warn("render: atlas '{}' has no sprite '{}'", m_name, spriteName);
    }
    return nullptr;
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (auto& s : m_sprites) out.push_back(s->name());
    return out;
}

void from_json(const nlohmann::json& j, std::shared_ptr<Sprite>& sprite) {
    if (j.is_null()) {
        sprite = nullptr;
        return;
    }
    if (!j.is_string()) throw std::invalid_argument("a sprite is written as \"<atlas>/<sprite>\" text");
    const auto text = j.get<std::string>();
    // A missing picture is logged and left empty: the object still works without it.
    sprite = text.empty() ? nullptr : SpriteAtlas::LoadSprite(text);
}

void to_json(nlohmann::json& j, const std::shared_ptr<Sprite>& sprite) {
    j = sprite ? nlohmann::json(sprite->path()) : nlohmann::json(nullptr);
}

}  // namespace engine
