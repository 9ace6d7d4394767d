// FaceController: the face drawn over a fruit's body.
//
// The face comes from the skin in use (SkinManager): Idle is the size's default face 1, Sad the bad
// face, Amazed the good face. An Amazed face lasts 3 seconds of game time and then returns to Idle;
// the other faces stay until changed. A face the skin has no sprite for keeps the sprite shown.
#pragma once

#include <cstdint>

#include "app/base/StepType.hpp"
#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/render/SpriteRenderer.hpp"

enum class FaceType : int32_t { Idle = 0, Sad = 1, Amazed = 2 };

VDD_ENUM_NAMES(FaceType, {{"Idle", FaceType::Idle}, {"Sad", FaceType::Sad}, {"Amazed", FaceType::Amazed}});

class FaceController : public engine::Component {
public:
    static constexpr float kAmazedTime = 3.0f;

    engine::Ref<engine::SpriteRenderer> m_faceRenderer;  // template setting; this object's when missing
    float m_facetime = 0;
    ::FaceType FaceType = ::FaceType::Idle;
    ::StepType StepType = ::StepType::Step_0001;

    void Initialize(::StepType stepType) { StepType = stepType; }
    void SetFace(::FaceType faceType);

    void Awake() override;
    void Update() override;
};
