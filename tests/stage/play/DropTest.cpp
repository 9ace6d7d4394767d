// The drop controller: release, pacing of the next fruit, aiming limits and the fruit allowance.
#include <cmath>

#include "PlayKit.hpp"

using namespace playkit;

namespace {

using DropPlay = PlayKit;

TEST_F(DropPlay, DropReleasesHeldFruitAndPreviewMovesIntoTheHand) {
    StartReady();
    StageController_Drop* drop = Drop();
    ObjectStep* held = drop->FirstObject();
    ObjectStep* preview = drop->SecondObject();
    ASSERT_TRUE(held && preview);
    EXPECT_FALSE(held->m_curRigidbody3D) << "a fruit in the hand has no body";
    EXPECT_EQ(drop->DropCount(), 0);

    drop->Drop();

    EXPECT_TRUE(held->m_curRigidbody3D);
    EXPECT_TRUE(held->EnableMerge);
    const Vector2 v = held->GetVelocity();
    EXPECT_FLOAT_EQ(v.x, 0);
    EXPECT_FLOAT_EQ(v.y, -StageController_Drop::kDropSpeed);
    ASSERT_EQ(drop->DropList().size(), 1u);
    EXPECT_EQ(drop->DropList()[0], held);

    EXPECT_EQ(drop->FirstObject(), preview);
    EXPECT_EQ(preview->transform().parent(), drop->m_firstParent.Get());
    EXPECT_FALSE(preview->m_curRigidbody3D);
    ObjectStep* next = drop->SecondObject();
    ASSERT_TRUE(next);
    EXPECT_NE(next, preview);
    EXPECT_EQ(next->transform().parent(), drop->m_secondParent.Get());
    // The new fruit in the hand starts from the grow-in's first pose.
    EXPECT_NEAR(drop->m_firstParent->localScale.x, HandTween()->startScale.x, 1e-4);
    EXPECT_FALSE(drop->EnableDrop());
}

// The next drop waits for the dropped fruit to land or 0.5 s, whichever is first, then the grow-in.
TEST_F(DropPlay, NextDropWaitsForLandingOrHalfASecondThenTheGrowIn) {
    struct Case {
        const char* name;
        double landAt;  // seconds after the drop; < 0: keeps falling
        bool mergedAway;
        double settleAt;
    };
    const Case cases[] = {
        {"FallsLongerThanTheWait", -1, false, StageController_Drop::kWaitDropTime},
        {"LandsEarly", 0.1, false, 0.1},
        {"MergedAwayEarly", 0.2, true, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewGame();
        StageController_Drop* drop = Drop();
        const float grow = HandTween()->playTime;
        ObjectStep* dropped = drop->FirstObject();
        drop->Drop();
        Ref<ObjectStep> droppedRef(dropped);
        double t = 0;
        int dropsSeen = 1;
        while (!drop->EnableDrop() && t < 3) {
            if (c.landAt >= 0 && t >= c.landAt - 1e-9 && droppedRef) {
                if (c.mergedAway)
                    DestroyImmediate(&droppedRef->gameObject());
                else
                    droppedRef->IsDrop = true;
            }
            drop->Drop();  // hammering the button changes nothing until the hand is ready
            dropsSeen = drop->DropCount();
            rt.Tick(kFrame);
            t += kFrame;
        }
        EXPECT_TRUE(drop->EnableDrop());
        EXPECT_EQ(dropsSeen, c.mergedAway ? 0 : 1);
        EXPECT_GE(t, c.settleAt + grow - 1e-6);
        EXPECT_LE(t, c.settleAt + grow + 3 * kFrame);
    }
}

// Aiming holds the held fruit's edge m_blankWidth inside each wall, whatever its size.
TEST_F(DropPlay, AimingClampsToTheWallsMinusHalfTheFruit) {
    StartReady();
    StageController_Drop* drop = Drop();
    const float left = drop->m_leftWallCollider->bounds().max().x;
    const float right = drop->m_rightWallCollider->bounds().min().x;
    const float blank = drop->m_blankWidth;
    ASSERT_LT(left, right);
    struct Case {
        StepType size;
        float aimX;
        int side;  // -1 left limit, 1 right limit, 0 free
    };
    const Case cases[] = {
        {StepType::Step_0001, -100, -1}, {StepType::Step_0001, 100, 1}, {StepType::Step_0001, 0.3f, 0},
        {StepType::Step_0128, -100, -1}, {StepType::Step_0128, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.size)) + " at " + std::to_string(c.aimX));
        drop->UseChangeItem(c.size);
        ASSERT_GE(TicksUntilReady(), 0);
        ObjectStep* held = drop->FirstObject();
        ASSERT_EQ(held->StepType(), c.size);
        const float radius = held->Width() * 0.5f;
        drop->SetPosition({c.aimX, 3.25f, 0});
        const float x = drop->m_generate->position().x;
        if (c.side < 0) EXPECT_NEAR(x - radius, left + blank, 1e-4);
        if (c.side > 0) EXPECT_NEAR(x + radius, right - blank, 1e-4);
        if (c.side == 0) EXPECT_NEAR(x, c.aimX, 1e-4);
        EXPECT_NEAR(held->transform().position().x, x, 1e-4);
        EXPECT_NEAR(drop->m_handTransform->position().x, x, 1e-4);
        EXPECT_NEAR(drop->m_handTransform->position().y, 3.25f, 1e-4);
    }
    // Aiming is ignored once the game is over.
    const Vector3 before = drop->m_generate->position();
    stage->IsPlay = false;
    drop->SetPosition({0.9f, 0, 0});
    EXPECT_EQ(drop->m_generate->position(), before);
}

// The allowance counts down on the gauge; at 0 a tap opens the refill break instead of dropping, taps
// while it is open do nothing, and closing it (RefillFruit) fills the allowance again.
TEST_F(DropPlay, AllowanceCountsDownAndTheRefillBreakOpensAtZero) {
    users->SetFruitRefillCount(3);
    StartReady();
    StageController_Drop* drop = Drop();
    ASSERT_FALSE(gauges.empty());
    EXPECT_FLOAT_EQ(gauges.back(), 1.0f);
    gauges.clear();
    for (int i = 0; i < 3; ++i) DropAndSettle();
    ASSERT_EQ(gauges.size(), 3u);
    EXPECT_FLOAT_EQ(gauges[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(gauges[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(gauges[2], 0.0f);
    EXPECT_TRUE(popupsOpened.empty());

    ObjectStep* held = drop->FirstObject();
    drop->Drop();
    drop->Drop();
    Tick(1);
    drop->Drop();
    // Drops are counted by the generator: fruits in play may have merged meanwhile.
    const int32_t& dropped = StageController_Generate::Instance()->m_generateCount;
    EXPECT_EQ(dropped, 3) << "no drop while the break is due";
    EXPECT_EQ(drop->FirstObject(), held);
    ASSERT_EQ(popupsOpened.size(), 1u);
    EXPECT_EQ(popupsOpened[0], StageController_Drop::kFruitRefillPopup);
    EXPECT_EQ(reviews, 1) << "not yet asked for a review: asked now";
    EXPECT_TRUE(drop->EnableDrop()) << "the hand stays ready behind the break";

    drop->RefillFruit();
    EXPECT_EQ(drop->m_dropRemainCount, 3);
    EXPECT_FLOAT_EQ(gauges.back(), 1.0f);
    drop->Drop();
    EXPECT_EQ(dropped, 4);
    EXPECT_EQ(drop->m_dropRemainCount, 2);
}

// Without a refill popup to show, the break cannot stall the game: the allowance refills and the tap
// drops. A player already asked for a review is not asked again.
TEST_F(DropPlay, RefillBreakThatCannotOpenRefillsAndDrops) {
    users->SetFruitRefillCount(1);
    users->SetReview(true);
    popupOpens = false;
    StartReady();
    StageController_Drop* drop = Drop();
    DropAndSettle();
    EXPECT_EQ(drop->m_dropRemainCount, 0);
    drop->Drop();
    EXPECT_EQ(popupsOpened.size(), 1u);
    EXPECT_EQ(StageController_Generate::Instance()->m_generateCount, 2);
    EXPECT_EQ(drop->m_dropRemainCount, 0);
    EXPECT_FALSE(drop->IsRefillPopupOpen());
    EXPECT_EQ(reviews, 0);
}

}  // namespace
