/*
 * Save flattens the fruits in the drop list into ObjectSaveData records and hands them to
 * UserDataManager with the stage's other numbers. Load goes the other way and has
 * StageController_Drop make each fruit anew. The two loops mirror each other, so a field added to
 * one needs its counterpart in the other.
 */
#include "stage/StageController_Save.hpp"

#include "app/base/FindManager.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Score.hpp"

void StageController_Save::Save(bool direct) {
    Stage* stage = Stage::Instance();
    StageController_Drop* drop = StageController_Drop::Instance();
    if (!stage || !stage->IsPlay || !drop) return;
    const std::vector<ObjectStep*> fruits = drop->DropList();
    if (fruits.empty()) return;
    UserDataManager* users = FindManager<UserDataManager>();
    if (!users) return;

    std::vector<ObjectSaveData> list;
    list.reserve(fruits.size());
    for (ObjectStep* fruit : fruits) {
        const engine::Vector3 position = fruit->transform().position();
        const engine::Vector2 velocity = fruit->GetVelocity();
        ObjectSaveData data;
        data.StepType = fruit->StepType();
        data.PositionX = position.x;
        data.PositionY = position.y;
        // Only the turn about z is kept, and no z position: Load rebuilds the fruit with AngleZ at
        // z = 0.
        data.Rotation = fruit->transform().eulerAngles().z;
        data.VelocityX = velocity.x;
        data.VelocityY = velocity.y;
        list.push_back(data);
    }
    // Without a score controller both numbers are saved as 0, and the fruits are still written.
    StageController_Score* score = StageController_Score::Instance();
    users->SaveStageData(score ? score->GetScore() : 0, score ? score->GetWatermelonCount() : 0,
                         stage->EnableRevive, std::move(list), drop->FirstStepType(), drop->SecondStepType(),
                         direct);
}

void StageController_Save::Load(const std::vector<ObjectSaveData>& dataList) {
    StageController_Drop* drop = StageController_Drop::Instance();
    if (!drop) return;
    // Dropping lists each fruit; work on a copy so nothing that touches the record can pull the
    // list from under us.
    const std::vector<ObjectSaveData> entries =
        dataList;  // NOLINT(performance-unnecessary-copy-initialization)
    for (const ObjectSaveData& data : entries) {
        ObjectStep* fruit = drop->GenerateObject(data.StepType);
        // A record whose fruit cannot be made is skipped, and the rest are still restored.
        if (!fruit) continue;
        fruit->transform().SetPosition({data.PositionX, data.PositionY, 0});
        fruit->transform().SetRotation(engine::Quaternion::AngleZ(data.Rotation));
        // Released last, so the fruit starts moving from its saved place and angle.
        fruit->Drop({data.VelocityX, data.VelocityY, 0});
    }
}

void StageController_Save::OnApplicationPause(bool pause) {
    // Coming back to the foreground needs no work, as the running stage is still in memory.
    if (!pause) return;
    Stage* stage = Stage::Instance();
    if (stage && stage->IsPlay) Save(true);
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_Save>("StageController_Save", [](auto&) {});
