// Sprites and sprite atlases.
//
// A Sprite is one picture: its art's own size in pixels, pixelsPerUnit (so its size in world units
// at scale 1 is pixelSize / pixelsPerUnit), a pivot (0..1 from the bottom left; the point placed at
// the renderer's position) and, for the interface toolkit, a nine-slice border in pixels.
//
// A SpriteAtlas is a named set of sprites read from assets/art/Atlas/<name>/<sprite>.svg, with
// optional settings in assets/art/Atlas/<name>/atlas.json:
//   { "pixelsPerUnit": 100, "sprites": { "hm01": { "pivot": [0.5, 0], "border": [8, 8, 8, 8],
//                                                  "pixelsPerUnit": 200 } } }
// SVG art is rasterised the first time it is drawn, at the size it is drawn, and again (larger)
// when it is drawn much larger; so it stays crisp at any zoom without holding huge bitmaps.
//
// Lifetime: sprites are shared (SpritePtr). Load keeps an atlas until Unload(name); a sprite, its
// bitmap and its texture are freed as soon as nothing refers to it any more (UnloadUnusedAssets
// also drops cached assets, such as animation clips, that only the caches still hold). A sprite
// may outlive its atlas: renderers keep showing it.
//
// Failures never throw: a missing atlas or sprite answers none and logs once per name.
// Main thread only: the atlases and the textures behind sprites are shared without locks.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.hpp"

namespace engine {

namespace render {
struct SpriteImage;
}

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    struct Settings {
        float pixelsPerUnit = 100;
        Vector2 pivot{0.5f, 0.5f};
        SpriteBorder border;
    };

    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // A sprite from straight-alpha pixels, 0xAARRGGBB, row by row from the top (generated art,
    // plain white for the interface toolkit). None when the sizes do not match.
    static std::shared_ptr<Sprite> Create(std::string name, int width, int height,
                                          std::vector<uint32_t> pixels, const Settings& settings);
    static std::shared_ptr<Sprite> Create(std::string name, int width, int height,
                                          std::vector<uint32_t> pixels);
    // A sprite from an SVG file (absolute, or relative to the asset folder), rasterised when drawn.
    // An SVG larger than render::kMaxSvgSide a side is refused (logged with its file) and a blank
    // 1 x 1 sprite answered in its place.
    static std::shared_ptr<Sprite> FromSvgFile(const std::string& path, std::string name,
                                               const Settings& settings);

    const std::string& name() const { return m_name; }
    const std::string& atlasName() const { return m_atlasName; }
    // "<atlas>/<sprite>", the text templates use; the bare name for a sprite without atlas.
    std::string path() const;
    Vector2 pixelSize() const { return m_pixelSize; }
    float pixelsPerUnit() const { return m_settings.pixelsPerUnit; }
    Vector2 size() const { return m_pixelSize / m_settings.pixelsPerUnit; }
    Vector2 pivot() const { return m_settings.pivot; }
    SpriteBorder border() const { return m_settings.border; }

    // Engine internals: the bitmap and texture behind the sprite (TextureCache.hpp).
    render::SpriteImage& image() const { return *m_image; }

private:
    friend class SpriteAtlas;
    Sprite() = default;
    std::string m_name;
    std::string m_atlasName;
    Vector2 m_pixelSize;
    Settings m_settings;
    std::unique_ptr<render::SpriteImage> m_image;
};

using SpritePtr = std::shared_ptr<Sprite>;

class SpriteAtlas {
public:
    // Loads "<name>" or "Atlas/<name>" (kept until Unload), or answers the one already loaded.
    static std::shared_ptr<SpriteAtlas> Load(std::string_view name);
    // The loaded atlas of that name, without loading; none when it is not loaded.
    static std::shared_ptr<SpriteAtlas> Find(std::string_view name);
    // Forgets a loaded atlas; its sprites go when nothing else holds them. False when not loaded.
    static bool Unload(std::string_view name);
    // Drops cached assets that nothing outside the caches holds any more.
    static void UnloadUnusedAssets();
    // "<atlas>/<sprite>" (or "Atlas/<atlas>/<sprite>"): loads the atlas, answers the sprite or none.
    static SpritePtr LoadSprite(std::string_view path);

    const std::string& name() const { return m_name; }
    // None (and one log line per name) when the atlas has no such sprite.
    SpritePtr GetSprite(std::string_view spriteName) const;
    int spriteCount() const { return static_cast<int>(m_sprites.size()); }
    std::vector<std::string> spriteNames() const;

private:
    std::string m_name;
    std::vector<SpritePtr> m_sprites;  // sorted by name
    mutable std::vector<std::string> m_missingLogged;
};

// Templates write a sprite as "<atlas>/<sprite>" text; null or "" is none. Missing art is logged
// once and read as none, so the object still works without its picture; any other JSON type is a
// content error.
void from_json(const nlohmann::json& j, std::shared_ptr<Sprite>& sprite);
void to_json(nlohmann::json& j, const std::shared_ptr<Sprite>& sprite);

}  // namespace engine
