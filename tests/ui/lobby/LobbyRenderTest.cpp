// Draws the lobby in front of the idle stage, offscreen, at 1080 x 1920 and 540 x 960. With
// VDD_UI_SCREENSHOTS set to a folder the frames are saved there as PNGs to look at.
#include <gtest/gtest.h>

#include "LobbyFixture.hpp"
#include "support/Offscreen.hpp"

namespace lobbytest {
namespace {

struct Size {
    int width, height;
};
struct LobbyRenderTest : LobbyFixture, ::testing::WithParamInterface<Size> {};

TEST_P(LobbyRenderTest, HomeDrawsOverTheStageWithItsButtonsWhereTheyTakeTaps) {
    const auto [w, h] = GetParam();
    {
        testbed::Offscreen screen(w, h);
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
        auto shot = [&](const std::string& name) {
            Frames(3);
            screen.Draw();
            EXPECT_GT(screen.pass.stats().quads, 20) << name;
            screen.Save("lobby_", name);
        };
        shot("home");
        // The play button is drawn where it takes taps: beside its label, its face is the warm orange
        // of its sprite.
        const uint32_t play =
            screen.PixelAt(CentreOf(*home()->m_gameStartButton) + engine::Vector2{290.0f * w / 1080, 0});
        const int r = (play >> 16) & 0xff, g = (play >> 8) & 0xff, b = play & 0xff;
        EXPECT_GT(r, 200);
        EXPECT_GT(r, b + 100) << "orange, not the stage behind";
        EXPECT_GT(g, 80);
        // So is the selected tab's highlight.
        const uint32_t tab = screen.PixelAt(CentreOf(*lobby()->m_selectedImage) +
                                            engine::Vector2{150.0f * w / 1080, -20.0f * h / 1920});
        EXPECT_GT((tab >> 16) & 0xff, 200u);

        lobby()->OnSelectPage(MenuType::Rank);
        Settle();
        shot("rank");
        lobby()->OnSelectPage(MenuType::Shop);
        Frames(2);
        shot("scrolling");
        runtime->scene().Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LobbyRenderTest, ::testing::Values(Size{1080, 1920}, Size{540, 960}));

}  // namespace
}  // namespace lobbytest
