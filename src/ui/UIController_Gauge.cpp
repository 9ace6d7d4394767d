/*
 * Draws a share as a filled, coloured image. SetGauge passes the share to the image as it is and
 * takes the matching colour from ColorFor; without an image it does nothing.
 */
#include "ui/UIController_Gauge.hpp"

#include "engine/ui/Image.hpp"
#include "engine/ui/UITypes.hpp"

void UIController_Gauge::Initialize(const Parameters& parameters) {
    UIController<UIController_Gauge>::Initialize(parameters);
}

void UIController_Gauge::OnEnter() {
    UIController<UIController_Gauge>::OnEnter();
    if (m_gaugeBG) m_gaugeBG->gameObject().SetActive(true);
}

engine::Color UIController_Gauge::ColorFor(float ratio) const {
    // The higher limit has to be tested first, because a ratio above it also passes the lower one.
    // 20 of 30 (0.667) gives the max colour, 19 of 30 (0.633) the half colour and 9 of 30 (0.3)
    // the min colour.
    if (ratio >= kMaxRatio) return m_color_max;
    if (ratio >= kHalfRatio) return m_color_half;
    return m_color_min;
}

void UIController_Gauge::SetGauge(float ratio) {
    if (!m_gaugeBG) return;
    m_gaugeBG->SetFillAmount(ratio);
    m_gaugeBG->SetColor(ColorFor(ratio));
}

static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() &&
    engine::RegisterComponent<UIController_Gauge>("UIController_Gauge", [](auto& t) {
        t.Field("m_gaugeBG", &UIController_Gauge::m_gaugeBG);
        t.Field("m_color_max", &UIController_Gauge::m_color_max);
        t.Field("m_color_half", &UIController_Gauge::m_color_half);
        t.Field("m_color_min", &UIController_Gauge::m_color_min);
    });
