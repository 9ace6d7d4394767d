// What the frame benchmarks call a full box: the top of the pile within 2 units of the danger line
// (4.25 above the box's centre, in the box's own frame), read from the fruits in play.
#pragma once

#include <algorithm>

#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"

namespace bench {

constexpr float kFullTop = 2.25f;

inline float PileTop() {
    auto* drop = StageController_Drop::Instance();
    auto* input = StageController_Input::Instance();
    float top = -100;
    if (!drop || !input || !input->m_boxTransform) return top;
    for (ObjectStep* f : drop->DropList())
        if (f->IsDrop)
            top = std::max(top, input->m_boxTransform->InverseTransformPoint(f->transform().position()).y + f->Width() / 2);
    return top;
}

inline bool BoxIsFull() { return PileTop() >= kFullTop; }

}  // namespace bench
