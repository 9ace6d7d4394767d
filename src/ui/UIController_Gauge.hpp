// The fruit-allowance gauge of the in-game screen: how many drops are left before the refill break.
//
// The drop controller tells the share left (remaining / allowance, 0..1) through StageLinks'
// SetGauge, which the game's links send to the gauge on show. The fill follows the share; its colour is
// m_color_max from 0.66 up, m_color_half from 0.33 up, m_color_min below.
#pragma once

#include "engine/Math.hpp"
#include "ui/UIController.hpp"

namespace engine::ui {
class Image;
}

class UIController_Gauge : public UIController<UIController_Gauge> {
public:
    static constexpr float kMaxRatio = 0.66f;
    static constexpr float kHalfRatio = 0.33f;

    // Template settings.
    engine::Ref<engine::ui::Image> m_gaugeBG;  // a filled image
    engine::Color m_color_max = engine::Color::FromHex("#6BD35A");
    engine::Color m_color_half = engine::Color::FromHex("#FFC83D");
    engine::Color m_color_min = engine::Color::FromHex("#FF5A5A");

    void Initialize(const Parameters& parameters = {}) override;
    void OnEnter() override;
    void SetGauge(float ratio);
    // The colour the gauge takes at `ratio`.
    engine::Color ColorFor(float ratio) const;
};
