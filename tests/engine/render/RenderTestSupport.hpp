// Helpers of the rendering tests: a software renderer on a surface (SDL's dummy video driver), a
// scratch asset folder for atlases and clips, and pixel reads.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace rendertest {

// Draws a small scene into memory and reads the pixels back, so that a test can compare colours
// without a window. A Canvas owns the SDL surface and renderer: a test adds sprites to its scene,
// calls Draw, then reads pixels as Rgba and checks them with Near. A change to the scene shows in
// the pixels only after the next Draw. TempAssets redirects the asset root, a setting shared by
// the whole program, so it has to live as long as a test loads files through it.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << '(' << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ')';
}

// Each channel within `tolerance` of the expected value.
inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance = 3) {
    // The bound is inclusive, and a tolerance of 0 asks for equality. The default of 3 absorbs
    // rounding in a blend: half of 255 may come out as 127 or 128.
    auto ok = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (ok(got.r, want.r) && ok(got.g, want.g) && ok(got.b, want.b) && ok(got.a, want.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want << " within " << tolerance;
}

// A scratch folder used as the asset root while it lives.
class TempAssets {
public:
    TempAssets() : m_previous(engine::Assets::Root()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdd-render-XXXXXX").string();
        // mkdtemp replaces the six X with a unique suffix in the string itself, so the pattern is
        // the real folder name only after this call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
        engine::Assets::SetRoot(m_path.string());
    }
    ~TempAssets() {
        engine::Assets::SetRoot(m_previous);
        std::error_code ec;
        // The error-code overload reports a failure without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void Write(const std::string& relative, const std::string& content) const {
        const auto full = m_path / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary | std::ios::trunc) << content;
    }
    std::string Path(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::string m_previous;
    std::filesystem::path m_path;
};

// A solid-colour SVG rectangle of w x h pixels.
inline std::string RectSvg(int w, int h, const std::string& fill, double opacity = 1) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(w) + "' height='" +
           std::to_string(h) + "'><rect width='" + std::to_string(w) + "' height='" + std::to_string(h) +
           "' fill='" + fill + "' fill-opacity='" + std::to_string(opacity) + "'/></svg>";
}

// A plain sprite of one straight-alpha colour (0xAARRGGBB).
inline engine::SpritePtr SolidSprite(int w, int h, uint32_t argb, float ppu = 100) {
    engine::Sprite::Settings s;
    s.pixelsPerUnit = ppu;
    return engine::Sprite::Create("solid", w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb), s);
}

// A runtime, a W x H software renderer, a render system and one camera at (0, 0, -10) whose
// orthographic size makes one world unit `pixelsPerUnit` pixels.
class Canvas {
public:
    Canvas(int w, int h, float pixelsPerUnit = 100) : m_w(w), m_h(h) {
        // Has to come before the video subsystem starts. A driver named in the environment is kept
        // instead of the dummy one.
        if (!getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        runtime.screen().width = w;
        runtime.screen().height = h;
        cameraObject = engine::GameObject::Create("Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().localPosition = {0, 0, -10};
        camera = cameraObject->AddComponent<engine::Camera>();
        // orthographicSize is half the view height in world units: 100 px at 100 px a unit gives
        // 0.5, so the view is one unit high.
        camera->orthographicSize = static_cast<float>(h) / (2 * pixelsPerUnit);
        camera->backgroundColor = engine::Color::black();
    }
    ~Canvas() {
        // The order matters: the scene's objects go first, then the cached textures while their
        // renderer still exists, then the renderer before the surface it draws into.
        runtime.scene().Clear();
        engine::render::ReleaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Draw() {
        system.Render({renderer, {0, 0, m_w, m_h}});
        // SDL may queue draw commands; the flush runs them, so that At reads the finished frame.
        SDL_RenderFlush(renderer);
    }
    // Pixel at (x, y) counted from the top left of the surface.
    Rgba At(int x, int y) const {
        // pitch counts bytes and may be larger than 4 * w, so the row is found through a byte
        // pointer before it is read as 32-bit pixels.
        const auto* row =
            static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff), static_cast<int>(p >> 24)};
    }
    Rgba Center() const { return At(m_w / 2, m_h / 2); }

    engine::SpriteRenderer* AddSprite(const std::string& name, engine::SpritePtr sprite,
                                      engine::Vector3 pos = {}) {
        auto* go = engine::GameObject::Create(name);
        go->transform().localPosition = pos;
        auto* r = go->AddComponent<engine::SpriteRenderer>();
        r->sprite = std::move(sprite);
        return r;
    }

    int width() const { return m_w; }
    int height() const { return m_h; }

    // Declared before system, so it is built before it and destroyed after it.
    engine::Runtime runtime;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    engine::render::RenderSystem system;
    engine::GameObject* cameraObject = nullptr;
    engine::Camera* camera = nullptr;

private:
    int m_w, m_h;
};

}  // namespace rendertest
