// Draws the in-game screen over a running game, headless, at the two reference window sizes. With
// VDD_UI_SCREENSHOTS set to a folder the frames are saved there as PNGs to look at.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "HudFixture.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/ui_render.hpp"

namespace hudtest {
namespace {

struct Window {
    int width, height;
};

struct HudScreenshotTest : HudFixture, ::testing::WithParamInterface<Window> {};

TEST_P(HudScreenshotTest, TheInGameScreenDrawsOverTheStage) {
    const auto [w, h] = GetParam();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::render::RenderSystem system;
        engine::ui::UIRenderPass pass;
        system.AddPass(&pass);
        Launch(w, h);
        StartGame();
        for (int i = 0; i < 4; ++i) DropOne();
        const char* dir = std::getenv("VDD_UI_SCREENSHOTS");
        auto shot = [&](const std::string& name) {
            runtime->Tick(kFrame);
            system.Render({renderer, {0, 0, w, h}});
            SDL_RenderFlush(renderer);
            EXPECT_GT(pass.stats().quads, 0) << name;
            if (dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string path =
                    std::string(dir) + "/hud_" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
                EXPECT_TRUE(system.SaveScreenshot(path)) << path;
            }
        };
        shot("play");
        pass.ReleaseTextures();
        runtime.reset();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Windows, HudScreenshotTest, ::testing::Values(Window{540, 960}, Window{1080, 1920}));

}  // namespace
}  // namespace hudtest
