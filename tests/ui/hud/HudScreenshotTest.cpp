// Draws the in-game screen over a running game, headless, at the two reference window sizes. With
// VDD_UI_SCREENSHOTS set to a folder the frames are saved there as PNGs to look at.
#include "HudFixture.hpp"
#include "support/Offscreen.hpp"
#include "ui/UIInGame.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

namespace hudtest {
namespace {

struct Window {
    int width, height;
};

struct HudScreenshotTest : HudFixture, ::testing::WithParamInterface<Window> {};

TEST_P(HudScreenshotTest, TheInGameScreenDrawsOverTheStage) {
    const auto [w, h] = GetParam();
    {
        testbed::Offscreen screen(w, h);
        Launch(w, h);
        StartGame();
        for (int i = 0; i < 4; ++i) DropOne();
        auto shot = [&](const std::string& name) {
            runtime->Tick(kFrame);
            screen.Draw();
            EXPECT_GT(screen.pass.stats().quads, 0) << name;
            screen.Save("hud_", name);
        };
        shot("play");
        auto* skill = UIController_Skill::Instance();
        ASSERT_NE(skill, nullptr);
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
        skill->UseItemEffect(ItemType::Rotate);
        shot("rotate");
        skill->SetShakeHandObject(false);
        skill->SetShakeItemGuideText(2.37f, true);
        shot("countdown");
        StageController_Input::Instance()->UseRotateItem(false);
        skill->UseItem(static_cast<int>(ItemType::Change));
        shot("picker");
        UIPopup_SkillSelectBlock::Instance()->OnClick_SelectBlock(2);
        RunUntil([&] { return drop()->EnableDrop(); });
        UIInGame::Instance()->OnClick_Setting();
        shot("options");
        runtime.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HudScreenshotTest, ::testing::Values(Window{540, 960}, Window{1080, 1920}));

}  // namespace
}  // namespace hudtest
