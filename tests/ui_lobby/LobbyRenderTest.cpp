// Draws the lobby in front of the idle stage, offscreen, at 1080 x 1920 and 540 x 960. With
// VDD_UI_SCREENSHOTS set to a folder the frames are saved there as PNGs to look at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LobbyFixture.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/ui_render.hpp"

namespace lobbytest {
namespace {

struct Size {
    int width, height;
};
struct LobbyRenderTest : LobbyFixture, ::testing::WithParamInterface<Size> {};

uint32_t PixelAt(const SDL_Surface* surface, engine::Vector2 view) {
    // View pixels have their origin at the bottom left; the surface's rows start at the top.
    const int x = static_cast<int>(view.x);
    const int y = surface->h - 1 - static_cast<int>(view.y);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST_P(LobbyRenderTest, HomeDrawsOverTheStageWithItsButtonsWhereTheyTakeTaps) {
    const auto [w, h] = GetParam();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        engine::render::RenderSystem system;
        engine::ui::UIRenderPass pass;
        system.AddPass(&pass);
        StartToLobby();
        runtime->screen().width = w;
        runtime->screen().height = h;
        runtime->screen().safeWidth = static_cast<float>(w);
        runtime->screen().safeHeight = static_cast<float>(h);
        lobby()->SetSize();
        users()->SetEventRaceState(EventRaceState::Running);
        users()->SetReview(true);
        users()->SaveStageData(40, 0, false, {ObjectSaveData{}}, StepType::Step_0001, StepType::Step_0002,
                               true);
        gm()->Home();
        home()->SetRaceTimeText("1d 02h");
        const char* dir = std::getenv("VDD_UI_SCREENSHOTS");
        auto shot = [&](const std::string& name) {
            Frames(3);
            system.Render({renderer, {0, 0, w, h}});
            SDL_RenderFlush(renderer);
            EXPECT_GT(pass.stats().quads, 20) << name;
            if (dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string path = std::string(dir) + "/lobby_" + name + "_" + std::to_string(w) + "x" +
                                         std::to_string(h) + ".png";
                EXPECT_TRUE(system.SaveScreenshot(path)) << path;
            }
        };
        shot("home");
        // The play button is drawn where it takes taps: beside its label, its face is the warm orange
        // of its sprite.
        const uint32_t play =
            PixelAt(surface, CentreOf(*home()->m_gameStartButton) + engine::Vector2{290.0f * w / 1080, 0});
        const int r = (play >> 16) & 0xff, g = (play >> 8) & 0xff, b = play & 0xff;
        EXPECT_GT(r, 200);
        EXPECT_GT(r, b + 100) << "orange, not the stage behind";
        EXPECT_GT(g, 80);
        // So is the selected tab's highlight.
        const uint32_t tab = PixelAt(surface, CentreOf(*lobby()->m_selectedImage) +
                                                  engine::Vector2{150.0f * w / 1080, -20.0f * h / 1920});
        EXPECT_GT((tab >> 16) & 0xff, 200u);

        lobby()->OnSelectPage(MenuType::Rank);
        Settle();
        shot("rank");
        lobby()->OnSelectPage(MenuType::Shop);
        Frames(2);
        shot("scrolling");
        runtime->scene().Clear();
        pass.ReleaseTextures();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Windows, LobbyRenderTest, ::testing::Values(Size{1080, 1920}, Size{540, 960}));

}  // namespace
}  // namespace lobbytest
