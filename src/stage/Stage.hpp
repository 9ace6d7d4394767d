// Stage: the play field of one game, made from the selected background's template
// (BGManager::GenerateStage) and destroyed when the next one replaces it.
//
// Lifecycle: Initialize publishes Stage::Instance(), initialises every controller of
// m_stageControllers in list order and hides the box (the stage stands behind the lobby);
// GameStart shows the box and starts the controllers; GameEnd ends them and hands over to the game
// flow; Clear withdraws the stage and its controllers, in list order, and destroys the stage object.
// A stage is started at most once: every game gets a fresh one.
//
// A game is a function of its seed and its input: SeedRandom (before GameStart) seeds every generator
// the game draws from (fruit sizes, effects, shakes), and GameStart gives the physics worlds a fresh
// start when nothing is in them, so nothing of earlier games in the session carries over.
#pragma once

#include <cstdint>
#include <vector>

#include "app/base/LookTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "engine/Object.hpp"

class Stage : public SingletonObject<Stage> {
public:
    ::BGType m_bgType = ::BGType::Kitchen;                           // template setting
    engine::Ref<engine::GameObject> m_boxObject;                     // template setting
    std::vector<engine::Ref<engine::Component>> m_stageControllers;  // template setting, call order
    bool IsPlay = false;
    bool EnableRevive = true;

    ::BGType BGType() const { return m_bgType; }
    engine::GameObject* BoxObject() const { return m_boxObject.Get(); }

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void SeedRandom(uint32_t seed);
    void GameStart();
    void GameEnd();
};
