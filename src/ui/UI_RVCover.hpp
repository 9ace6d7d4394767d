// UI_RVCover: keeps a rewarded-advert button from taking taps while no rewarded advert is ready, and
// shows its cover objects meanwhile.
//
// When the component starts it listens to the ad manager's ReadyRewardedAd (once, however often it
// starts) and applies the current readiness; it stops listening when destroyed, if the ad manager
// still exists. RvReady(ready): the button clicks only when ready; each cover shows only when not.
// A cover takes taps (it is made a raycast target with a button if it has none) and answers them
// with the "no advert available" notice.
#pragma once

#include <vector>

#include "engine/Object.hpp"

namespace engine::ui {
class Button;
}

class UI_RVCover : public engine::Component {
public:
    void RvReady(bool ready);
    void OnClick_Cover();

    void Start() override;
    void OnDestroy() override;

    engine::Ref<engine::ui::Button> m_adsButton;
    std::vector<engine::Ref<engine::GameObject>> m_coverObjects;
};
