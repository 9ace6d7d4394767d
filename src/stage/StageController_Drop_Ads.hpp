// StageController_Drop_Ads: the drop controller of stages where a diver per fruit size carries the
// held fruit and jumps off a diving board with it.
//
// Rules:
// - Only the diver of the held fruit's size is shown (index = StepType value), playing
//   "Idle{0:D4}" (index + 1); the held fruit itself is hidden while the diver carries it.
// - A drop plays "Diving{0:D4}" and hides the board; the fruit is released with m_dropPower
//   downward when the diver's animation sends "Drop". A "Drop" with no dive pending is ignored, so a
//   stray event never releases the next fruit.
#pragma once

#include <string>
#include <vector>

#include "engine/Tween.hpp"
#include "stage/StageController_Drop.hpp"

class StageController_Drop_Ads : public StageController_Drop {
public:
    std::vector<engine::Ref<engine::GameObject>> m_divers;  // template setting, by StepType value
    std::vector<engine::Ref<TweenScale>> m_diverTweens;     // template setting, one per diver
    float m_dropPower = 5.0f;
    engine::Ref<engine::GameObject> m_divingBoard;  // template setting

    void Initialize(const Parameters& parameters = {}) override;
    void Clear(const Parameters& parameters = {}) override;
    void SetFirstObject() override;
    void Drop() override;
    void ReceiveAnimation(const std::string& eventName);

    bool IsDivePending() const { return m_divePending; }
    static std::string ClipName(const char* prefix, size_t diverIndex);

private:
    bool m_divePending = false;
};
