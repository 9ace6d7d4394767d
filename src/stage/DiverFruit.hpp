// DiverFruit: the look of the fruit a diver carries.
//
// While a diver carries the held fruit the fruit itself is hidden, so the diver shows its own copy:
// the body and default face 1 of its size from the skin in use, set whenever the diver is shown. A
// skin without those sprites leaves the template's sprites in place.
#pragma once

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/render/SpriteRenderer.hpp"

class DiverFruit : public engine::Component {
public:
    ::StepType m_stepType = ::StepType::Step_0001;       // template setting
    engine::Ref<engine::SpriteRenderer> m_bodyRenderer;  // template setting; this object's when missing
    engine::Ref<engine::SpriteRenderer> m_faceRenderer;  // template setting

    void Refresh();
    void Awake() override;
    void OnEnable() override { Refresh(); }
};
