// The fruit picker of the Change item: the player taps the size the fruit in the hand becomes.
//
// Opened by the item bar once drops are stopped; takes no parameters. Entering fills entry i of the
// body and face images with size i of the skin in use (a size without a face hides the face), sets
// the title, and lays the highlight over the Change button of the item bar. Tapping block `no`
// replaces the fruit in the hand by one of size `no` (drops resume when it has grown in) and closes
// the picker. There is no way out but choosing: the item is already spent.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

class UIPopup_SkillSelectBlock : public UIPopup<UIPopup_SkillSelectBlock> {
public:
    // Template settings.
    std::vector<engine::Ref<engine::ui::Image>> m_bodyImages;  // entry i: StepType value i
    std::vector<engine::Ref<engine::ui::Image>> m_faceImages;  // entry i: StepType value i
    engine::Ref<engine::ui::Image> m_titleSkillIcon;
    engine::Ref<engine::ui::Text> m_titleText;
    engine::Ref<engine::GameObject> m_skillButtonMaskObject;       // highlight over the Change button
    std::vector<engine::Ref<engine::ui::Button>> m_selectButtons;  // entry i: OnClick_SelectBlock(i)

    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnClick_SelectBlock(int no);
};
