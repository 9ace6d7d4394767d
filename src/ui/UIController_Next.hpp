// The next-fruit preview of the in-game screen: the body and face of the fruit waiting in the
// preview slot.
//
// The drop controller tells every change through StageLinks' SetNext, which the game's links send to
// the preview on show. The sprites come from the skin in use (its default body and face number 1); a size
// without a face sprite hides the face. Leaving the screen clears and hides both images, so a stale
// fruit never flashes up at the next game. The body carries the fruit's size mark (SizeMark.hpp).
#pragma once

#include "app/base/LookTypes.hpp"
#include "app/base/StepType.hpp"
#include "ui/UIController.hpp"

namespace engine::ui {
class Image;
}

class UIController_Next : public UIController<UIController_Next> {
public:
    engine::Ref<engine::ui::Image> m_nextObject;      // template setting: the body
    engine::Ref<engine::ui::Image> m_nextObjectFace;  // template setting: the face

    void Initialize(const Parameters& parameters = {}) override;
    void OnExit() override;
    // `skinType` is not needed: the skin in use is the one the fruit was made from.
    void SetNext(SkinType skinType, StepType stepType);
};
