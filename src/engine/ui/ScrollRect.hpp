// ScrollRect: a viewport that the player drags to move its content.
//
// The content (a RectTransform whose parent is the viewport, or shares its scale) follows the finger
// along the enabled axes. Movement types: Unrestricted; Elastic (the content may be pulled past its
// edges with growing resistance and springs back in m_elasticity seconds); Clamped (never past an
// edge). With m_inertia the content glides on after a release, slowing by m_decelerationRate per
// second. Content smaller than the viewport is held as if it were as large, placed by its pivot.
//
// Drag events arrive through the event system; every other component on the same object that
// implements IBeginDragHandler / IDragHandler / IEndDragHandler gets the same events (the way a screen
// watches a list's gestures). A screen arbitrating between nested scroll rects may switch one off
// (SetEnabled(false): it then ignores events, even those passed to it directly) and pass events on by
// calling OnBeginDrag / OnDrag / OnEndDrag itself. Movement runs in LateUpdate on unscaled time.
// The mouse wheel moves the content m_scrollSensitivity units a notch along the enabled axes (a
// vertical-only list takes a sideways wheel too), never past its edges, unless it is being dragged.
#pragma once

#include "engine/Template.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UIEvent.hpp"

namespace engine::ui {

enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    // Called with the normalized position whenever the content moves.
    UIEvent<Vector2> onValueChanged;

    RectTransform* content() const { return m_content.Get(); }
    void SetContent(RectTransform* content) { m_content = content; }
    // The viewport (this object's rectangle when none is set).
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { m_viewport = viewport; }
    bool horizontal() const { return m_horizontal; }
    bool vertical() const { return m_vertical; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    void SetVertical(bool on) { m_vertical = on; }
    MovementType movementType() const { return m_movementType; }
    void SetMovementType(MovementType t) { m_movementType = t; }
    float elasticity() const { return m_elasticity; }
    void SetElasticity(float seconds) { m_elasticity = seconds; }
    bool inertia() const { return m_inertia; }
    void SetInertia(bool on) { m_inertia = on; }
    float decelerationRate() const { return m_decelerationRate; }
    void SetDecelerationRate(float rate) { m_decelerationRate = rate; }

    // Content units per second.
    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    void StopMovement() { m_velocity = {0, 0}; }
    bool dragging() const { return m_dragging; }

    // 0 at the left / bottom end of the content, 1 at the right / top end.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float units) { m_scrollSensitivity = units; }

    void LateUpdate() override;
    void OnDisable() override;

    // Template fields: m_content, m_viewport, m_horizontal, m_vertical, m_movementType, m_elasticity,
    // m_inertia, m_decelerationRate, m_scrollSensitivity.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    struct Bounds {
        Rect view, content;  // in the content's parent space
    };
    bool ComputeBounds(Bounds& out) const;
    Vector2 CalculateOffset(const Bounds& b, Vector2 delta) const;
    bool PointerInParent(Vector2 screen, Vector2& out) const;
    void SetContentPosition(Vector2 position);

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    MovementType m_movementType = MovementType::Elastic;
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 120;  // content units per wheel notch

    Vector2 m_velocity{};
    bool m_dragging = false;
    Vector2 m_pointerStart{};
    Vector2 m_contentStart{};
    Vector2 m_previousPosition{};
    bool m_hasPrevious = false;
};

// Critically damped approach of `current` to `target` in about `smoothTime` seconds; `velocity` is
// carried from call to call.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace engine::ui

VDD_ENUM_NAMES(engine::ui::MovementType, {{"Unrestricted", engine::ui::MovementType::Unrestricted},
                                          {"Elastic", engine::ui::MovementType::Elastic},
                                          {"Clamped", engine::ui::MovementType::Clamped}});
