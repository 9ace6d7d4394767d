// Slider: a value from 0 to 1 set by pressing or dragging along the element's width.
//
// The press sets the value at once (a tap on the track jumps there); a drag follows the pointer and
// is clamped at both ends. The fill element's right anchor and the handle's anchors follow the value,
// so the art needs no code of its own. onValueChanged is called only when the value changes, with the
// new value; SetValue from code calls it too unless asked not to (a popup showing a stored setting).
// A slider that is not interactable takes the press but changes nothing.
#pragma once

#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIEvent.hpp"

namespace engine::ui {

class Slider final : public Component,
                     public IPointerDownHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler {
public:
    UIEvent<float> onValueChanged;

    float value() const { return m_value; }
    void SetValue(float value, bool notify = true);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void Awake() override;

    // Template fields: m_value, m_interactable, m_fillRect, m_handleRect.
    static const bool registered;
    static bool RegisterType();

private:
    void FollowPointer(Vector2 screen);
    void UpdateVisuals();

    float m_value = 1;
    bool m_interactable = true;
    Ref<RectTransform> m_fillRect;
    Ref<RectTransform> m_handleRect;
};

}  // namespace engine::ui
