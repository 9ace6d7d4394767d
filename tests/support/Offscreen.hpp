// An offscreen window for screen tests: a software renderer of the given size with the game's
// render system and interface pass, drawing what the current runtime holds. With VDD_UI_SCREENSHOTS
// set to a folder, Save() writes each frame there as <prefix>_<name>_<w>x<h>.png to look at.
//
// The scene must be cleared (or its runtime destroyed) before this object goes, so no component still
// holds a texture of the renderer it frees.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Math.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/UIRender.hpp"

namespace testbed {

class Offscreen {
public:
    Offscreen(int width, int height) : m_width(width), m_height(height) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
        system.AddPass(&pass);
    }
    ~Offscreen() {
        pass.ReleaseTextures();
        system.ReleaseTextures();
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    void Draw() {
        system.Render({m_renderer, {0, 0, m_width, m_height}});
        SDL_RenderFlush(m_renderer);
    }
    // Writes the last frame when screenshots were asked for; a failed write fails the test.
    void Save(const std::string& prefix, const std::string& name) const {
        const char* dir = std::getenv("VDD_UI_SCREENSHOTS");
        if (!dir || !*dir) return;
        std::filesystem::create_directories(dir);
        const std::string path = std::string(dir) + "/" + prefix + name + "_" + std::to_string(m_width) +
                                 "x" + std::to_string(m_height) + ".png";
        EXPECT_TRUE(system.SaveScreenshot(path)) << path;
    }
    // The pixel (ARGB) at a point of the view, whose origin is the bottom left.
    uint32_t PixelAt(engine::Vector2 view) const {
        const int x = static_cast<int>(view.x);
        const int y = m_surface->h - 1 - static_cast<int>(view.y);
        const auto* row =
            static_cast<const uint8_t*>(m_surface->pixels) + static_cast<size_t>(y) * m_surface->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    int width() const { return m_width; }
    SDL_Renderer* Renderer() const { return m_renderer; }
    int height() const { return m_height; }

    engine::render::RenderSystem system;
    engine::ui::UIRenderPass pass;

private:
    int m_width, m_height;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
};

}  // namespace testbed
