// Draws the in-game screen over a running game, headless, at the two reference window sizes. With
// VDD_UI_SCREENSHOTS set to a folder the frames are saved there as PNGs to look at.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "HudFixture.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/ui_render.hpp"
#include "ui/UIInGame.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

namespace hudtest {
namespace {

// Runs one game through the states of the in-game screen and draws each into a surface in memory:
// plain play, the item modes, the offer for an item that is not owned, the block picker and the
// options. The states follow one another in the same game, so each has to be left properly before
// the next is opened. A shot fails if nothing was drawn, or if saving was asked for and did not
// work.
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
            // Queued draw commands are carried out here, before the frame is saved.
            SDL_RenderFlush(renderer);
            EXPECT_GT(pass.stats().quads, 0) << name;
            if (dir && *dir) {
                std::filesystem::create_directories(dir);
                const std::string path = std::string(dir) + "/hud_" + name + "_" + std::to_string(w) + "x" +
                                         std::to_string(h) + ".png";
                EXPECT_TRUE(system.SaveScreenshot(path)) << path;
            }
        };
        shot("play");
        auto* skill = UIController_Skill::Instance();
        ASSERT_NE(skill, nullptr);
        // The counts cover none, one digit and two digits. The 0 for Rotate is also what brings up
        // the offer later.
        SetItemCount(ItemType::Rotate, 0);
        SetItemCount(ItemType::Burst, 3);
        SetItemCount(ItemType::Change, 12);
        skill->RefreshItemCount();
        skill->UseItem(static_cast<int>(ItemType::Burst));
        shot("burst");
        StageController_Input::Instance()->GameEnd();  // hides the guides
        StageController_Input::Instance()->GameStart();
        skill->UseItem(static_cast<int>(ItemType::Rotate));  // none owned: the offer
        shot("offer");
        skill->m_itemTutorial->SetActive(false);
        // With no Rotate owned, UseItem leads only to the offer, so the effect is started directly
        // once the offer is hidden.
        skill->UseItemEffect(ItemType::Rotate);
        shot("rotate");
        skill->SetShakeHandObject(false);
        skill->SetShakeItemGuideText(2.37f, true);
        shot("countdown");
        // Rotate mode is ended before the next item is used.
        StageController_Input::Instance()->UseRotateItem(false);
        skill->UseItem(static_cast<int>(ItemType::Change));
        shot("picker");
        UIPopup_SkillSelectBlock::Instance()->OnClick_SelectBlock(2);
        // The chosen block's change has to finish first; the options are opened once dropping is
        // allowed again.
        RunUntil([&] { return drop()->EnableDrop(); });
        UIInGame::Instance()->OnClick_Setting();
        shot("options");
        // Textures and the running game are let go while the renderer still exists.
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
