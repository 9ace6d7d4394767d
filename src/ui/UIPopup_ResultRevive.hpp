// UIPopup_ResultRevive: the revive offer shown over the zoomed-in stage when a game is lost.
//
// The end camera opens it (hidden at first) and shows its object one second into the zoom; from
// then the countdown clip (kCountdownClip, one digit text visible at a time) runs on real time. The
// clip's "ZoomOut" event starts the camera's zoom out; the clip running out declines the offer.
// Revive asks for a rewarded advert: while it plays the countdown is paused and nothing else is
// taken; watched to the end, the fruit allowance is refilled, the camera rolls back (the fruit that
// crossed the line pops, play resumes) and the popup closes; closed early, the countdown resumes.
// No thanks (or the countdown's end) closes the offer, zooms out and ends the stage, exactly once.
//
// The popup installs the end camera's links (ReviveTarget, SetReviveVisible, IsReviveVisible) for
// itself whenever it wakes or is entered; they do nothing once it is gone. Without the stage, its
// camera or the drop controller each step that needs them is skipped; a popup without its countdown
// never declines by itself.
#pragma once

#include <optional>
#include <vector>

#include "ui/UIPopup.hpp"

namespace engine {
class Animation;
class AnimatorReceiver;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

class UIPopup_ResultRevive : public UIPopup<UIPopup_ResultRevive> {
public:
    static constexpr const char* kCountdownClip = "UI_Popup_ResultRevive_01";
    static constexpr const char* kZoomOutEvent = "ZoomOut";

    // Template settings.
    engine::Ref<engine::Animation> m_animation;
    std::vector<engine::Ref<engine::ui::Text>> m_texts;  // the countdown digits
    engine::Ref<engine::Transform> m_target;
    engine::Ref<engine::AnimatorReceiver> m_receiver;  // the countdown's events
    engine::Ref<engine::ui::Button> m_reviveButton;
    engine::Ref<engine::ui::Button> m_noThanksButton;

    engine::Transform* Target() const { return m_target.Get(); }
    // What the end camera asks of the offer: the target point in screen pixels (none without a
    // target), and showing or hiding the popup's object while the camera zooms.
    std::optional<engine::Vector3> TargetScreenPoint() const;
    void SetVisible(bool visible) { gameObject().SetActive(visible); }
    bool IsVisible() const { return gameObject().activeSelf(); }

    void OnEnter(const Parameters& parameters) override;
    void OnClick_Revive();
    void OnClick_NoThanks();
    void ZoomOut();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    bool EnableRevive() const { return m_enableRevive; }
    bool StartRV() const { return m_startRV; }
    // The text of the first countdown digit that is showing; empty when none is.
    std::string VisibleDigit() const;

private:
    void OnRewardResult(bool watched);
    void SetCountdownSpeed(float speed);

    bool m_enableRevive = false;
    bool m_startRV = false;
    // An advert was asked for and has not said yet whether it starts: a second press waits too.
    bool m_requestRV = false;
};
