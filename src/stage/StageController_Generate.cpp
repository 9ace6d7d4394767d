/*
 * Draws fruit sizes at random by weight from a pool that grows with the generate count. GameStart
 * loads the template lists into the two dictionaries, and Unlock moves each size whose threshold
 * is reached into the enabled list, adding its weight to m_maxRatio. GetGenerateType draws against
 * that total, so it must match the weights of the enabled sizes.
 */
#include "stage/StageController_Generate.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

void from_json(const nlohmann::json& j, StageController_Generate::StepOpen& open) {
    // A missing StepType throws, while a missing OpenStep means 0, which opens the size at a count
    // of zero.
    engine::detail::ReadValue(j.at("StepType"), open.StepType);
    open.OpenStep = j.value("OpenStep", 0);
}

void from_json(const nlohmann::json& j, StageController_Generate::StepRatio& ratio) {
    engine::detail::ReadValue(j.at("StepType"), ratio.StepType);
    ratio.Ratio = j.value("Ratio", 100);
}

void StageController_Generate::GameStart() {
    for (const StepOpen& open : m_stepOpenDatas) {
        const bool listed = std::any_of(m_stepOpenDictionary.begin(), m_stepOpenDictionary.end(),
                                        [&](const auto& e) { return e.first == open.StepType; });
        if (listed) {
            spdlog::error("generator: {} is listed twice in m_stepOpenDatas",
                          engine::EnumName(open.StepType));
            continue;
        }
        m_stepOpenDictionary.emplace_back(open.StepType, open.OpenStep);
    }
    for (const StepRatio& ratio : m_stepRatioDatas) {
        // Negative weights are stored as 0 so they cannot shrink m_maxRatio. For a repeated size
        // emplace fails and the first weight stays.
        if (!m_stepRatioDictionary.emplace(ratio.StepType, std::max(ratio.Ratio, 0)).second)
            spdlog::error("generator: {} is listed twice in m_stepRatioDatas",
                          engine::EnumName(ratio.StepType));
        else if (ratio.Ratio < 0)
            spdlog::error("generator: {} has a negative weight", engine::EnumName(ratio.StepType));
    }
    Unlock();
}

void StageController_Generate::GameEnd() {
    m_generateCount = 0;
    m_maxRatio = 0;
    m_enableGenerateStepTypeList.clear();
}

void StageController_Generate::AddGenerateCount() {
    ++m_generateCount;
    Unlock();
}

void StageController_Generate::Unlock() {
    if (m_stepOpenDictionary.empty()) return;
    for (auto it = m_stepOpenDictionary.begin(); it != m_stepOpenDictionary.end();) {
        // A size with OpenStep 3 stays locked at count 2 and opens at count 3.
        if (it->second > m_generateCount) {
            ++it;
            continue;
        }
        auto weight = m_stepRatioDictionary.find(it->first);
        if (weight == m_stepRatioDictionary.end())
            spdlog::error("generator: {} has no weight in m_stepRatioDatas", engine::EnumName(it->first));
        else
            m_maxRatio += weight->second;
        m_enableGenerateStepTypeList.push_back(it->first);
        // Erasing the entry ensures its weight is added once; erase returns the next entry, so the
        // loop does not advance here.
        it = m_stepOpenDictionary.erase(it);
    }
}

::StepType StageController_Generate::GetGenerateType() {
    // Also keeps the distribution below from getting an upper bound under 0.
    if (m_maxRatio <= 0 || m_enableGenerateStepTypeList.empty()) return ::StepType::Step_0001;
    // Weights 50, 30 and 20 give r from 0 to 99. For r = 60, subtracting 50 leaves 10, then
    // subtracting 30 gives -20, so the second size is chosen. A weight of 0 never turns r
    // negative.
    int32_t r = std::uniform_int_distribution<int32_t>(0, m_maxRatio - 1)(m_random);
    for (::StepType type : m_enableGenerateStepTypeList) {
        auto weight = m_stepRatioDictionary.find(type);
        r -= weight == m_stepRatioDictionary.end() ? 0 : weight->second;
        if (r < 0) return type;
    }
    return m_enableGenerateStepTypeList.back();
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_Generate>("StageController_Generate", [](auto& t) {
        t.Field("m_stepOpenDatas", &StageController_Generate::m_stepOpenDatas)
            .Field("m_stepRatioDatas", &StageController_Generate::m_stepRatioDatas);
    });
