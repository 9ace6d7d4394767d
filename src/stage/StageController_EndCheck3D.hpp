// StageController_EndCheck3D: the danger zone watched in the 3D physics world; the rules are those of
// StageController_EndCheck2D (see its header).
#pragma once

#include <vector>

#include "engine/Object.hpp"
#include "stage/StageController.hpp"

class ObjectStep;

class StageController_EndCheck3D : public StageController<StageController_EndCheck3D> {
public:
    std::vector<engine::Ref<ObjectStep>> m_enterList;
    bool m_enableCheck = false;

    void ActiveEndCheck(bool check) { m_enableCheck = check; }

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void GameStart() override;
    void GameEnd() override;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
