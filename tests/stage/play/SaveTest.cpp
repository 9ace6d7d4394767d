// Saving a game in progress and continuing it.
#include <cmath>

#include "PlayKit.hpp"

using namespace playkit;

namespace {

using SavePlay = PlayKit;

void Pause(Runtime& rt) {
    rt.SetApplicationPaused(true);
    rt.Tick(kFrame);
    rt.SetApplicationPaused(false);
    rt.Tick(kFrame);
}

// Before the first drop there is nothing to save: neither the hand's first grow-in nor a pause
// writes a record.
TEST_F(SavePlay, NothingWrittenBeforeTheFirstDrop) {
    StartReady();
    EXPECT_FALSE(users->IsStageSaveData());
    Pause(rt);
    EXPECT_FALSE(users->IsStageSaveData());
    StageController_Save::Instance()->Save(true);
    EXPECT_FALSE(users->IsStageSaveData());

    // After a drop, the grow-in of the next fruit saves it.
    DropAndSettle();
    EXPECT_EQ(users->GetUserStageData().SaveData.size(), 1u);
}

// Left through the options (a save, then a fresh stage) and continued: the same fruits in the same
// order and places, the same waiting sizes, score, watermelons and revive flag.
TEST_F(SavePlay, LeaveAndContinueRestoresTheGame) {
    StartReady();
    StageController_Drop* drop = Drop();
    const float aims[] = {-2.5f, 0.5f, 2.8f};
    for (float x : aims) {
        drop->SetPosition({x, 0, 0});
        DropAndSettle();
    }
    Tick(1.5);
    drop->UseChangeItem(StepType::Step_0064);  // a size the generator cannot give this early
    ASSERT_GE(TicksUntilReady(), 0);
    StageController_Score::Instance()->AddScore(42);
    StageController_Score::Instance()->AddWatermelonCount(2);
    stage->EnableRevive = false;

    struct Seen {
        StepType size;
        Vector3 position;
    };
    std::vector<Seen> before;
    for (ObjectStep* f : drop->DropList()) before.push_back({f->StepType(), f->transform().position()});
    ASSERT_EQ(before.size(), 3u);
    const StepType first = drop->FirstStepType(), second = drop->SecondStepType();
    ASSERT_EQ(first, StepType::Step_0064);

    StageController_Save::Instance()->Save(false);  // the options popup's home button
    LeaveStage();
    EXPECT_TRUE(users->IsStageSaveData());
    ASSERT_TRUE(StartStage());

    drop = Drop();
    const std::vector<ObjectStep*> after = drop->DropList();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]->StepType(), before[i].size);
        EXPECT_NEAR(after[i]->transform().position().x, before[i].position.x, 1e-4);
        EXPECT_NEAR(after[i]->transform().position().y, before[i].position.y, 1e-4);
        EXPECT_TRUE(after[i]->m_curRigidbody3D);
        EXPECT_TRUE(after[i]->EnableMerge);
        EXPECT_FALSE(after[i]->IsDrop) << "restored fruits count as not landed";
    }
    EXPECT_EQ(drop->FirstStepType(), first);
    EXPECT_EQ(drop->SecondStepType(), second);
    EXPECT_EQ(Score(), 42);
    EXPECT_EQ(StageController_Score::Instance()->GetWatermelonCount(), 2);
    EXPECT_FALSE(stage->EnableRevive);
    EXPECT_EQ(StageController_Generate::Instance()->m_generateCount, 3) << "restored fruits unlock sizes";
    EXPECT_FALSE(drop->EnableDrop());
    EXPECT_GE(TicksUntilReady(), 0);
}

// A restored fruit keeps its linear velocity and rotation, but not its spin.
TEST_F(SavePlay, RestoredFruitKeepsVelocityButNotSpin) {
    StartReady();
    StageController_Drop* drop = Drop();
    DropAndSettle();
    ObjectStep* f = drop->DropList()[0];
    f->transform().SetPosition({1.0f, 2.0f, 0});
    f->transform().SetRotation(Quaternion::AngleZ(90));
    f->m_curRigidbody3D->SetVelocity({1.5f, -2.0f, 0});
    f->m_curRigidbody3D->SetAngularVelocity({0, 0, 400});
    StageController_Save::Instance()->Save(false);
    const ObjectSaveData saved = users->GetUserStageData().SaveData.at(0);
    EXPECT_NEAR(saved.Rotation, 90, 1e-3);
    EXPECT_NEAR(saved.VelocityX, 1.5f, 1e-4);
    EXPECT_NEAR(saved.VelocityY, -2.0f, 1e-4);

    LeaveStage();
    ASSERT_TRUE(StartStage());
    ObjectStep* restored = Drop()->DropList().at(0);
    EXPECT_NEAR(restored->transform().position().x, 1.0f, 1e-4);
    EXPECT_NEAR(restored->transform().position().y, 2.0f, 1e-4);
    EXPECT_NEAR(restored->transform().eulerAngles().z, 90, 1e-3);
    const Vector2 v = restored->GetVelocity();
    EXPECT_NEAR(v.x, 1.5f, 1e-4);
    EXPECT_NEAR(v.y, -2.0f, 1e-4);
    EXPECT_FLOAT_EQ(restored->m_curRigidbody3D->angularVelocity().z, 0);
}

// Once the game has ended nothing is written any more: not at a pause, not by a late save, so the
// record cleared before the game-end screen stays cleared.
TEST_F(SavePlay, NothingWrittenAfterTheGameEnded) {
    StartReady();
    DropAndSettle();
    DropAndSettle();
    Pause(rt);
    EXPECT_EQ(users->GetUserStageData().SaveData.size(), 2u) << "a pause in play saves";

    stage->GameEnd();
    users->ClearStageData();
    Pause(rt);
    StageController_Save::Instance()->Save(false);
    Tick(1);
    EXPECT_FALSE(users->IsStageSaveData());
}

}  // namespace
