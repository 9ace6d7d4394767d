// The results screens drawn headless over a real game, at the small and the reference window. With
// VDD_UI_SCREENSHOTS set to a folder, the frames are saved there as PNGs to look at.
#include <gtest/gtest.h>

#include "GameEndFixture.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "support/Offscreen.hpp"
#include "ui/UIPopup_ResultQuillon.hpp"
#include "ui/UIPopup_ResultRevive.hpp"

namespace gameendtest {
namespace {

struct Size {
    int width, height;
};

struct Screens : GameEndFixture, ::testing::WithParamInterface<Size> {
    void SetUp() override {
        // Set ahead of the base SetUp, which would otherwise run with the fixture's own size
        // instead of this parameter's.
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        GameEndFixture::SetUp();
    }
};

TEST_P(Screens, TheResultsScreensCoverTheWindowAtEitherSize) {
    const auto [w, h] = GetParam();
    {
        testbed::Offscreen screen(w, h);
        auto shot = [&](const std::string& name) {
            runtime->Tick(0.016);
            screen.Draw();
            EXPECT_GT(screen.pass.stats().quads, 0) << name;
            // The mask drops the top byte, so a middle pixel whose other three bytes are all zero
            // fails; at 540 x 960 the pixel read is (270, 480).
            EXPECT_NE(screen.PixelAt({w / 2.0f, h / 2.0f}) & 0xFFFFFF, 0u) << name;
            screen.Save("", name);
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
        // GetActive alone proves little, since the offer already counts as active while it is
        // hidden at the start of the zoom. This wait is what brings it into view before the shot.
        RunFor(1.6);
        ASSERT_TRUE(UIPopup_ResultRevive::GetActive());
        shot("revive");
        UIPopup_ResultRevive::Instance()->OnClick_NoThanks();

        // With these stored first, the 2480 given to ShowGameEnd lands between 3120 and 1870, so
        // the new entry is drawn inside the list and not at its top.
        users()->AddScore(3120);
        users()->AddScore(1870);
        users()->AddScore(940);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_ResultQuillon", Parameters{int32_t{42}}));
        ShowGameEnd(2480);
        RunFor(0.5);
        shot("gameend_newrank");
        UIPopup_ResultQuillon::Instance()->Close();
        shot("gameend");
        // The scene is emptied while the offscreen target still exists; the target goes at the end
        // of this block, before TearDown.
        runtime->scene().Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, Screens, ::testing::Values(Size{540, 960}, Size{1080, 1920}));

}  // namespace
}  // namespace gameendtest
