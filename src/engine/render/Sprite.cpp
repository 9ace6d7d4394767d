/*
 * Builds sprites from raw pixels or SVG files and keeps the loaded atlases by name in one map
 * shared by the whole program. Both factories only validate and store their source in a
 * SpriteImage; no bitmap is made from SVG text here. SpriteAtlas::Load looks in the map first, and
 * otherwise reads the folder's settings, passes its SVG files to FromSvgFile and registers the
 * finished atlas. LoadSprite and the JSON reader go through Load, so reading a sprite's text can
 * load a whole atlas as a side effect.
 */
#include "engine/render/Sprite.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "engine/Assets.hpp"
#include "engine/render/RenderBackend.hpp"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives none, while an
// empty one gives empty text.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

}  // namespace

// ---- Sprite ----

Sprite::~Sprite() = default;

std::string Sprite::path() const {
    return m_atlasName.empty() ? m_name : m_atlasName + "/" + m_name;
}

std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height,
                                       std::vector<uint32_t> pixels) {
    return Create(std::move(name), width, height, std::move(pixels), Settings{});
}

// Takes the pixels over and keeps them as fixedPixels, which the texture cache uploads at this one
// size instead of rasterising.
std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height, std::vector<uint32_t> pixels,
                                       const Settings& settings) {
    // The count is worked out in size_t, since 50000 x 50000 would already overflow an int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) {
        spdlog::error("render: sprite '{}' needs {}x{} pixels, got {}", name, width, height, pixels.size());
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Sprite> s(new Sprite());
    s->m_name = std::move(name);
    s->m_pixelSize = {static_cast<float>(width), static_cast<float>(height)};
    s->m_settings = settings;
    // Written as a negated test so that NaN falls back to 100 along with zero and negative values;
    // size() divides by this number.
    if (!(s->m_settings.pixelsPerUnit > 0)) s->m_settings.pixelsPerUnit = 100;
    s->m_image = std::make_unique<render::SpriteImage>();
    s->m_image->sourcePath = "generated sprite " + s->m_name;
    // Must come before the move below, which empties the local vector.
    render::BleedTransparent(pixels, width, height);
    s->m_image->fixedPixels = std::move(pixels);
    s->m_image->fixedWidth = width;
    s->m_image->fixedHeight = height;
    return s;
}

// Parses the text once for its size and then keeps the text itself, because each later bitmap is
// rasterised from it again. Unreadable or unusable files answer null, but an oversized one answers
// a blank sprite.
std::shared_ptr<Sprite> Sprite::FromSvgFile(const std::string& path, std::string name,
                                            const Settings& settings) {
    const std::string full = Assets::Path(path);
    auto text = ReadFile(full);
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
    // One side over the limit is enough: 20000 x 100 is refused. The negated form also refuses a
    // NaN size.
    if (!(size->x <= render::kMaxSvgSide && size->y <= render::kMaxSvgSide)) {
        // Refused before anything is rasterised: a blank sprite stands in, so whatever shows it
        // still works.
        spdlog::error("render: {} asks for {}x{} pixels, more than the texture limit of {}; drawn blank",
                      full, size->x, size->y, render::kMaxSvgSide);
        auto blank = Create(std::move(name), 1, 1, {0u}, settings);
        // Create named the image as generated; later texture messages should name the file
        // instead.
        if (blank) blank->m_image->sourcePath = full;
        return blank;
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

// The shared_ptr held here is what keeps an atlas loaded. std::less<> lets callers look up by
// string_view without building a string.
std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>>& LoadedAtlases() {
    static std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
    return atlases;
}

// True only the first time a key is seen in the run. The "atlas:" and "sprite:" prefixes keep the
// two kinds of message from silencing each other.
bool LogOnce(const std::string& key) {
    static std::set<std::string, std::less<>> logged;
    return logged.insert(key).second;
}

// The result still points into the caller's text, so it must not outlive it.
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

// Answers null only for a bad name or a missing folder. Broken settings or single bad files are
// logged and the rest still loads.
std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::string_view requested) {
    const std::string_view name = AtlasName(requested);
    if (auto found = Find(name)) return found;
    const std::string folder = Assets::Path("art/Atlas/" + std::string(name));
    std::error_code ec;
    // Atlases sit directly under art/Atlas, so a name with a slash is refused before the disk is
    // asked.
    if (name.empty() || name.find('/') != std::string_view::npos || !fs::is_directory(folder, ec)) {
        if (LogOnce("atlas:" + std::string(name)))
            spdlog::error("render: no sprite atlas '{}' at {}", name, folder);
        return nullptr;
    }

    // Optional settings beside the art.
    Sprite::Settings defaults;
    // Starts as an empty object so the lookups below simply find nothing when there is no
    // atlas.json.
    nlohmann::json perSprite = nlohmann::json::object();
    if (auto text = ReadFile(folder + "/atlas.json")) {
        try {
            const auto j = nlohmann::json::parse(*text);
            // A missing key keeps the value already in defaults.
            defaults.pixelsPerUnit = j.value("pixelsPerUnit", defaults.pixelsPerUnit);
            if (j.contains("pivot")) j.at("pivot").get_to(defaults.pivot);
            if (j.contains("sprites")) perSprite = j.at("sprites");
        } catch (const std::exception& e) {
            spdlog::error("render: {}/atlas.json ignored: {}", folder, e.what());
        }
    }

    std::vector<fs::path> files;
    // Uses the error_code forms, so a failing directory read ends the loop instead of throwing;
    // files found before that are still loaded.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".svg") files.push_back(it->path());
    std::sort(files.begin(), files.end());

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->m_name = std::string(name);
    for (const fs::path& file : files) {
        const std::string spriteName = file.stem().string();
        // Each sprite starts from the atlas settings and overrides only what it names: with an
        // atlas at 100, an entry holding just "pixelsPerUnit": 200 gets 200 and the atlas pivot.
        Sprite::Settings settings = defaults;
        try {
            if (perSprite.contains(spriteName)) {
                const auto& s = perSprite.at(spriteName);
                settings.pixelsPerUnit = s.value("pixelsPerUnit", settings.pixelsPerUnit);
                if (s.contains("pivot")) s.at("pivot").get_to(settings.pivot);
                if (s.contains("border")) {
                    const auto& b = s.at("border");
                    // The order is left, bottom, right, top. A list with fewer than four numbers
                    // throws and lands in the catch below.
                    settings.border = {b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                                       b.at(3).get<float>()};
                }
            }
        } catch (const std::exception& e) {
            spdlog::error("render: settings of {}/{} ignored: {}", atlas->m_name, spriteName, e.what());
            // Undoes a half-read entry: if pixelsPerUnit was read as 200 and the border then
            // threw, the sprite goes back to the atlas value.
            settings = defaults;
        }
        auto sprite = Sprite::FromSvgFile(file.string(), spriteName, settings);
        if (!sprite) continue;
        sprite->m_atlasName = atlas->m_name;
        atlas->m_sprites.push_back(std::move(sprite));
    }
    spdlog::debug("render: atlas '{}' loaded, {} sprites", atlas->m_name, atlas->m_sprites.size());
    // Registered last, so Find never answers a half-filled atlas. One without sprites is
    // registered too and is not read again.
    LoadedAtlases().emplace(atlas->m_name, atlas);
    return atlas;
}

// Only the map's reference is dropped; a later Load of the same name reads the folder anew and
// makes new Sprite objects.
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
    // Splits at the last slash: "Cards/hm01" gives atlas "Cards" and sprite "hm01", while "a/b/c"
    // gives atlas "a/b", which Load refuses.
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
    // The list of reported names belongs to this atlas object, so an atlas unloaded and loaded
    // again warns afresh.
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
    // Thrown for numbers, objects and the like, so the error reaches whoever is reading the JSON.
    if (!j.is_string()) throw std::invalid_argument("a sprite is written as \"<atlas>/<sprite>\" text");
    const auto text = j.get<std::string>();
    // A missing picture is logged and left empty: the object still works without it.
    sprite = text.empty() ? nullptr : SpriteAtlas::LoadSprite(text);
}

void to_json(nlohmann::json& j, const std::shared_ptr<Sprite>& sprite) {
    j = sprite ? nlohmann::json(sprite->path()) : nlohmann::json(nullptr);
}

}  // namespace engine
