// UIScrollRectEventHandler: sits on a scroll list (beside its ScrollRect) and hands the list's
// begin-drag, drag and end-drag events to whoever arbitrates gestures, the lobby here.
//
// The event system sends the events to every component of the list's object, so this one sees
// the same gestures the ScrollRect does. Each event goes to its callback when one is set; a handler
// without callbacks does nothing. The ScrollRect on the same object is exposed so the arbiter can
// switch it off and pass events on to it itself.
#pragma once

#include <functional>

#include "engine/Template.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/ScrollRect.hpp"

class UIScrollRectEventHandler : public engine::Component,
                                 public engine::ui::IBeginDragHandler,
                                 public engine::ui::IDragHandler,
                                 public engine::ui::IEndDragHandler {
public:
    using DragCallback = std::function<void(engine::ui::PointerEventData&)>;

    DragCallback onBeginDrag;
    DragCallback onDrag;
    DragCallback onEndDrag;

    void SetCallback(DragCallback dragBegin, DragCallback drag, DragCallback dragEnd);

    // The list this handler watches (the ScrollRect on its object), or none.
    engine::ui::ScrollRect* scrollRect() const;

    void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
    void OnDrag(engine::ui::PointerEventData& eventData) override;
    void OnEndDrag(engine::ui::PointerEventData& eventData) override;
};
