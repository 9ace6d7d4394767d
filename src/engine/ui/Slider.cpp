/*
 * Turns a pointer position into a value from 0 to 1 and mirrors that value in the anchors of two
 * optional rectangles. Pointer events go through FollowPointer to SetValue, which clamps, updates
 * the visuals and then notifies; Awake updates the visuals from the stored value without
 * notifying.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>

#include "engine/Template.hpp"

namespace engine::ui {

void Slider::SetValue(float value, bool notify) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    // An equal value still refreshes the anchors, which may be stale, but raises no event.
    if (v == m_value) {
        UpdateVisuals();
        return;
    }
    m_value = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(m_value);
}

void Slider::FollowPointer(Vector2 screen) {
    if (!isActiveAndEnabled() || !m_interactable) return;
    auto* rt = GetComponent<RectTransform>();
    Vector2 local;
    if (!rt || !ScreenPointToLocalPoint(*rt, screen, local)) return;
    const Rect r = rt->rect();
    if (r.width <= 0) return;
    // r.x is the left edge relative to the pivot: with x -100 and width 200, a local x of 50 gives
    // 150 / 200 = 0.75.
    SetValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEventData& e) {
    FollowPointer(e.position);
}
void Slider::OnInitializePotentialDrag(PointerEventData&) {}
void Slider::OnBeginDrag(PointerEventData& e) {
    FollowPointer(e.position);
}
void Slider::OnDrag(PointerEventData& e) {
    FollowPointer(e.position);
}

void Slider::Awake() {
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    if (m_fillRect) {
        Vector2 max = m_fillRect->anchorMax();
        max.x = m_value;
        m_fillRect->SetAnchorMax(max);
    }
    if (m_handleRect) {
        Vector2 min = m_handleRect->anchorMin(), max = m_handleRect->anchorMax();
        min.x = max.x = m_value;
        m_handleRect->SetAnchorMin(min);
        m_handleRect->SetAnchorMax(max);
    }
}

bool Slider::RegisterType() {
    static const bool done = RegisterComponent<Slider>("Slider", [](auto& t) {
        t.Field("m_value", &Slider::m_value)
            .Field("m_interactable", &Slider::m_interactable)
            .Field("m_fillRect", &Slider::m_fillRect)
            .Field("m_handleRect", &Slider::m_handleRect);
    });
    return done;
}

const bool Slider::registered = RegisterType();

}  // namespace engine::ui
