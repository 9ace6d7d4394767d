#include "stage/Stage.hpp"

#include <spdlog/spdlog.h>

#include <iterator>
#include <random>

#include "engine/Runtime.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ShakeManager.hpp"
#include "stage/StageController.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageLinks.hpp"

void Stage::Initialize(const Parameters& parameters) {
    SingletonObject::Initialize(parameters);
    for (auto& controller : m_stageControllers)
        if (auto* single = dynamic_cast<ISingletonObject*>(controller.Get())) single->Initialize();
    IsPlay = false;
    EnableRevive = true;
    if (m_boxObject) m_boxObject->SetActive(false);
}

void Stage::Clear(const Parameters& parameters) {
    SingletonObject::Clear(parameters);
    for (auto& controller : m_stageControllers)
        if (auto* single = dynamic_cast<ISingletonObject*>(controller.Get())) single->Clear();
    // Out of play at once: until the end of the frame the old stage would still be found (its camera
    // as the main camera, so the next stage would fit the wrong one).
    gameObject().SetActive(false);
    engine::Destroy(&gameObject());
}

void Stage::SeedRandom(uint32_t seed) {
    // Apart, so that one more draw of one kind does not shift the others.
    std::seed_seq sequence{seed, 0x5eedu};
    uint32_t seeds[3];
    sequence.generate(std::begin(seeds), std::end(seeds));
    for (auto& controller : m_stageControllers)
        if (auto* generate = dynamic_cast<StageController_Generate*>(controller.Get()))
            generate->SetRandomSeed(seeds[0]);
    if (auto* effects = EffectManager::Instance()) effects->SetRandomSeed(seeds[1]);
    if (auto* shakes = ShakeManager::Instance()) shakes->SetRandomSeed(seeds[2]);
}

void Stage::GameStart() {
    // Fixed steps counted from the start of the game: whatever the lobby left over would shift every
    // physics step of the game against its frames.
    if (engine::Runtime::HasCurrent()) engine::Runtime::Current().SetFixedAccumulator(0);
    const bool fresh3D = engine::Physics::RestartIfEmpty();
    const bool fresh2D = engine::Physics2D::RestartIfEmpty();
    if (!fresh3D || !fresh2D)
        spdlog::warn("stage: the {} physics world still holds bodies from before; this game may not replay",
                     !fresh3D ? "3D" : "2D");
    IsPlay = true;
    if (m_boxObject) m_boxObject->SetActive(true);
    for (auto& controller : m_stageControllers)
        if (auto* stageController = dynamic_cast<IStageController*>(controller.Get()))
            stageController->GameStart();
}

void Stage::GameEnd() {
    IsPlay = false;
    for (auto& controller : m_stageControllers)
        if (auto* stageController = dynamic_cast<IStageController*>(controller.Get()))
            stageController->GameEnd();
    StageLinks::CallGameEnd();
}

static const bool kRegistered = engine::RegisterComponent<Stage>("Stage", [](auto& t) {
    t.Field("m_bgType", &Stage::m_bgType)
        .Field("m_boxObject", &Stage::m_boxObject)
        .Field("m_stageControllers", &Stage::m_stageControllers);
});
