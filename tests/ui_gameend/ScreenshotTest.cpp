// The results screens drawn headless over a real game, at the small and the reference window. With
// VDD_UI_SCREENSHOTS set to a folder, the frames are saved there as PNGs to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GameEndFixture.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/ui_render.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "ui/UIPopup_ResultQuillon.hpp"
#include "ui/UIPopup_ResultRevive.hpp"

namespace gameendtest {
namespace {

// Plays a short game until the revive popup appears, declines it, then opens the results with and
// without a second popup on top. Each state is drawn by a software renderer into a surface in
// memory, so no real window is needed. The shot helper advances the game by one tick, renders, and
// checks that something was drawn and that the centre pixel is not black. The whole run is
// repeated for each window size.
struct Size {
    int width, height;
};

struct Screens : GameEndFixture, ::testing::WithParamInterface<Size> {
    void SetUp() override {
        // The size is set before the base SetUp runs, so it is in place when the fixture starts.
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        GameEndFixture::SetUp();
    }
};

TEST_P(Screens, TheResultsScreensCoverTheWindowAtEitherSize) {
    const auto [w, h] = GetParam();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block ends the render system and the pass before the renderer they draw with
        // is destroyed.
        engine::render::RenderSystem system;
        engine::ui::UIRenderPass pass;
        system.AddPass(&pass);
        const char* dir = std::getenv("VDD_UI_SCREENSHOTS");
        auto shot = [&](const std::string& name) {
            runtime->Tick(0.016);
            system.Render({renderer, {0, 0, w, h}});
            // SDL may queue draw commands; the flush carries them out before the surface's pixels
            // are read directly.
            SDL_RenderFlush(renderer);
            EXPECT_GT(pass.stats().quads, 0) << name;
            const auto* px = static_cast<const uint32_t*>(surface->pixels);
            // The pitch is in bytes, so a quarter of it is the row stride in 32-bit pixels. At
            // 540x960 this reads column 270 of row 480, and the mask drops the alpha.
            EXPECT_NE(px[(h / 2) * (surface->pitch / 4) + w / 2] & 0xFFFFFF, 0u) << name;
            if (dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string path =
                    std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
                EXPECT_TRUE(system.SaveScreenshot(path)) << path;
            }
        };

        CountStageEnds();
        GameManager::Instance()->LoadStage();
        auto* drop = StageController_Drop::Instance();
        ASSERT_NE(drop, nullptr);
        for (int i = 0; i < 6; ++i) {
            drop->Drop();
            RunFor(1.0);
        }
        ObjectStep* fruit = drop->FirstObject();
        ASSERT_NE(fruit, nullptr);
        StageController_Camera::Instance()->FocusTarget(fruit);
        RunFor(1.6);
        ASSERT_TRUE(UIPopup_ResultRevive::GetActive());
        shot("revive");
        UIPopup_ResultRevive::Instance()->OnClick_NoThanks();

        // With these scores on record, the 2480 shown below falls between 3120 and 1870.
        users()->AddScore(3120);
        users()->AddScore(1870);
        users()->AddScore(940);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_ResultQuillon", Parameters{int32_t{42}}));
        ShowGameEnd(2480);
        RunFor(0.5);
        shot("gameend_newrank");
        // Closing the upper popup lets the next shot show the results alone.
        UIPopup_ResultQuillon::Instance()->Close();
        shot("gameend");
        runtime->scene().Clear();
        // Textures belong to the renderer, so they are released while it still exists.
        pass.ReleaseTextures();
        system.ReleaseTextures();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Windows, Screens, ::testing::Values(Size{540, 960}, Size{1080, 1920}));

}  // namespace
}  // namespace gameendtest
