/*
 * Relays a scroll list's drag events to the callbacks set by SetCallback. The event object goes on
 * by reference, so a callback works on the sender's own object.
 */
#include "ui/UIScrollRectEventHandler.hpp"

// Replaces all three at once; an empty function silences its event.
void UIScrollRectEventHandler::SetCallback(DragCallback dragBegin, DragCallback drag, DragCallback dragEnd) {
    onBeginDrag = std::move(dragBegin);
    onDrag = std::move(drag);
    onEndDrag = std::move(dragEnd);
}

engine::ui::ScrollRect* UIScrollRectEventHandler::scrollRect() const {
    return GetComponent<engine::ui::ScrollRect>();
}

void UIScrollRectEventHandler::OnBeginDrag(engine::ui::PointerEventData& eventData) {
    if (onBeginDrag) onBeginDrag(eventData);
}

void UIScrollRectEventHandler::OnDrag(engine::ui::PointerEventData& eventData) {
    if (onDrag) onDrag(eventData);
}

void UIScrollRectEventHandler::OnEndDrag(engine::ui::PointerEventData& eventData) {
    if (onEndDrag) onEndDrag(eventData);
}

// The && registers ScrollRect first; this component follows only if that returned true.
static const bool kRegistered =
    engine::ui::ScrollRect::RegisterType() &&
    engine::RegisterComponent<UIScrollRectEventHandler>("UIScrollRectEventHandler");
