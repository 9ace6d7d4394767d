// The revive offer over a real game: opened by the end camera, its countdown, the rewarded advert,
// declining and the game's end.
#include <gtest/gtest.h>

#include "GameEndFixture.hpp"
#include "engine/render/Animation.hpp"
#include "engine/render/Camera.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "ui/UIPopup_ResultRevive.hpp"

namespace gameendtest {
namespace {

using State = StageController_Camera::EndCameraState;

struct Revive : GameEndFixture {
    void SetUp() override {
        GameEndFixture::SetUp();
        if (HasFatalFailure()) return;
        GameManager::Instance()->LoadStage();
        ASSERT_TRUE(Stage::Instance() && Stage::Instance()->IsPlay);
        CountStageEnds();
    }
    StageController_Camera* camera() { return StageController_Camera::Instance(); }
    UIPopup_ResultRevive* popup() {
        return UIPopup_ResultRevive::GetActive() ? UIPopup_ResultRevive::Instance() : nullptr;
    }
    // The end camera's game over on the fruit in the hand, and the second after which it shows the offer.
    void GameOver() {
        ObjectStep* fruit = StageController_Drop::Instance()->FirstObject();
        ASSERT_NE(fruit, nullptr);
        camera()->FocusTarget(fruit);
        ASSERT_NE(popup(), nullptr);
        EXPECT_FALSE(popup()->gameObject().activeSelf()) << "hidden while the zoom starts";
        RunFor(1.2);
        ASSERT_NE(popup(), nullptr);
        ASSERT_TRUE(popup()->gameObject().activeSelf());
        ASSERT_TRUE(popup()->m_animation->IsPlaying(UIPopup_ResultRevive::kCountdownClip));
    }
};

TEST_F(Revive, TheCountdownRunningOutZoomsOutAndEndsTheGameOnce) {
    GameOver();
    EXPECT_EQ(camera()->GetEndCameraState(), State::ZoomIn);
    EXPECT_EQ(popup()->VisibleDigit(), "5");
    RunFor(2.0);
    EXPECT_EQ(popup()->VisibleDigit(), "3");
    RunFor(2.45);  // past the clip's ZoomOut event, before its end
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(camera()->GetEndCameraState(), State::ZoomOut);
    EXPECT_EQ(stageEnds, 0);
    RunFor(1.0);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(stageEnds, 1);
    EXPECT_EQ(UIPopupManager::Instance()->OpenPopupCount(), 0);
    RunFor(2.0);
    EXPECT_EQ(stageEnds, 1);
    EXPECT_FALSE(Stage::Instance()->IsPlay);
}

TEST_F(Revive, TwoPressesAskForOneAdvertWhichPausesTheCountdownAndRevives) {
    GameOver();
    auto* drop = StageController_Drop::Instance();
    const int32_t allowance = drop->m_dropRemainCount;  // a fresh game holds the full allowance
    ads.Ready();
    popup()->OnClick_Revive();
    popup()->OnClick_Revive();  // the advert plays: a second press asks for nothing
    ASSERT_EQ(ads.Shown(), 1);
    popup()->OnClick_Revive();
    popup()->OnClick_NoThanks();  // no declining under a playing advert
    EXPECT_EQ(ads.Shown(), 1);
    EXPECT_TRUE(popup()->StartRV());

    // The countdown stands still while the advert plays, however long it takes.
    RunFor(8.0);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->VisibleDigit(), "5");
    EXPECT_EQ(stageEnds, 0);

    drop->m_dropRemainCount = 0;
    ads.Finish(true);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(camera()->GetEndCameraState(), State::Rollback);
    EXPECT_EQ(drop->m_dropRemainCount, allowance);
    EXPECT_TRUE(Logged("design event RewardAds:Click:Revive"));
    EXPECT_TRUE(Logged("design event Revive = 5"));
    RunFor(3.0);
    EXPECT_EQ(camera()->GetEndCameraState(), State::None);
    EXPECT_EQ(stageEnds, 0);
    EXPECT_TRUE(Stage::Instance()->IsPlay);
}

TEST_F(Revive, WithoutAnAdvertOrClosedEarlyTheCountdownGoesOn) {
    GameOver();
    popup()->OnClick_Revive();  // none ready
    EXPECT_FALSE(popup()->StartRV());
    RunFor(1.0);
    EXPECT_EQ(popup()->VisibleDigit(), "4");

    ads.Ready();
    popup()->OnClick_Revive();
    ASSERT_EQ(ads.Shown(), 1);
    RunFor(1.0);
    ads.Finish(false);  // closed early: the countdown resumes where it stood
    EXPECT_EQ(popup()->VisibleDigit(), "4");
    EXPECT_EQ(camera()->GetEndCameraState(), State::ZoomIn);
    RunFor(1.0);
    EXPECT_EQ(popup()->VisibleDigit(), "3");

    popup()->OnClick_NoThanks();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(camera()->GetEndCameraState(), State::ZoomOut);
    EXPECT_EQ(stageEnds, 1);
}

TEST_F(Revive, TheCameraPlacesTheFruitOnThePopupsTarget) {
    GameOver();
    auto& links = StageController_Camera::Links::Get();
    ASSERT_TRUE(links.ReviveTarget);
    const auto target = links.ReviveTarget();
    ASSERT_TRUE(target.has_value());
    // The target sits above the middle of the view, where the stage is zoomed in.
    const auto& screen = runtime->screen();
    EXPECT_NEAR(target->x, screen.width / 2.0f, 1.0f);
    EXPECT_GT(target->y, screen.height / 2.0f);
    RunFor(4.0);  // the zoom has settled
    ObjectStep* fruit = StageController_Drop::Instance()->FirstObject();
    ASSERT_NE(fruit, nullptr);
    const engine::Vector3 shown = engine::Camera::main()->WorldToScreenPoint(fruit->transform().position());
    EXPECT_NEAR(shown.x, target->x, 2.0f);
    EXPECT_NEAR(shown.y, target->y, 2.0f);

    // Once the popup is gone the links answer nothing.
    popup()->OnClick_NoThanks();
    EXPECT_FALSE(links.ReviveTarget().has_value());
    EXPECT_FALSE(links.IsReviveVisible());
}

}  // namespace
}  // namespace gameendtest
