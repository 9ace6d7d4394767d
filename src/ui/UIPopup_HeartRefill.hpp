// The heart refill: the time to the next heart, and every heart back for one rewarded advert.
//
// While open it listens to the heart-refill schedule: its text is the timer, and the popup closes
// by itself once the refill stops with the hearts full. The advert button is covered (UI_RVCover)
// while no rewarded advert is ready. A watched advert fills the hearts and closes the popup; one
// closed early changes nothing.
#pragma once

#include <vector>

#include "ui/UIPopup.hpp"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class UIPopup_HeartRefill : public UIPopup<UIPopup_HeartRefill> {
public:
    void Awake() override;
    void OnEnter(const Parameters& parameters) override;
    void OnExit() override;
    void OnDestroy() override { Unsubscribe(); }

    void AdsHeart();
    void SchedulerHeartRefillText(const std::string& text);
    void SchedularHeartRefillActive(bool active);

    engine::Ref<engine::ui::Text> m_timeText;
    engine::Ref<engine::ui::Button> m_adsButton;
    std::vector<engine::Ref<engine::ui::Button>> m_closeButtons;

private:
    void Unsubscribe();
    int m_activeSubscription = 0;
    int m_textSubscription = 0;
};
