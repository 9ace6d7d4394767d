// StageController_Generate: decides the size of every new fruit the player is given.
//
// Each listed size joins the draw once the number of fruits dropped into the container in this game
// (restored fruits included) reaches its OpenStep; 0 means from the start. A draw picks one joined
// size with probability weight / sum of the joined weights. Sizes join in the order m_stepOpenDatas
// lists them. With nothing joined (or all weights 0) every draw is Step_0001.
//
// Content rules: each size at most once per array (a repeat is logged and ignored), every size of
// m_stepOpenDatas with a StepRatio entry (one without counts with weight 0, logged), weights not
// negative (a negative weight counts as 0, logged).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>
#include <vector>

#include "app/base/StepType.hpp"
#include "stage/StageController.hpp"

class StageController_Generate : public StageController<StageController_Generate> {
public:
    struct StepOpen {
        ::StepType StepType = ::StepType::Step_0001;
        int32_t OpenStep = 0;
    };
    struct StepRatio {
        ::StepType StepType = ::StepType::Step_0001;
        int32_t Ratio = 100;
    };

    std::vector<StepOpen> m_stepOpenDatas;    // template setting
    std::vector<StepRatio> m_stepRatioDatas;  // template setting
    int32_t m_generateCount = 0;
    int32_t m_maxRatio = 0;
    // Sizes still waiting, with their threshold, in listing order.
    std::vector<std::pair<::StepType, int32_t>> m_stepOpenDictionary;
    std::map<::StepType, int32_t> m_stepRatioDictionary;
    std::vector<::StepType> m_enableGenerateStepTypeList;

    ::StepType GetGenerateType();
    void AddGenerateCount();
    void GameStart() override;
    void GameEnd() override;

    // Makes the draws repeatable (tests, replays).
    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

private:
    void Unlock();
    std::mt19937 m_random{std::random_device{}()};
};

void from_json(const nlohmann::json& j, StageController_Generate::StepOpen& open);
void from_json(const nlohmann::json& j, StageController_Generate::StepRatio& ratio);
