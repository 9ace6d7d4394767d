// UIPopup_ResultQuillon: the new-rank popup, "you beat N% of today's players".
//
// The game flow opens it with parameters[0] = the percentage (an int, 30 to 100) when the day's new
// world rank beats at least 30 percent of the day's players; m_text then reads "{0}%". Opened without
// a percentage it has nothing to say: it logs and closes at once. The close buttons close it.
// EndAnimation is the pop-in clip's closing event and does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIPopup.hpp"

namespace engine {
class AnimatorReceiver;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class UIPopup_ResultQuillon : public UIPopup<UIPopup_ResultQuillon> {
public:
    static constexpr const char* kEndAnimationEvent = "EndAnimation";

    // Template settings.
    engine::Ref<engine::ui::Text> m_text;
    engine::Ref<engine::AnimatorReceiver> m_receiver;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;

    void OnEnter(const Parameters& parameters) override;
    void EndAnimation() {}
    void OnClick_Close() { Close(); }

    void Awake() override;
    void OnDestroy() override;

    static std::string PercentageText(int32_t percentage);
};
