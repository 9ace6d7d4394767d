// EventSystem: turns the runtime's touches into pointer events for interface elements.
//
// Each frame (its Update) the current event system takes every touch of
// engine::Runtime::Current().input() (positions in view pixels, origin bottom left) and, per finger:
// - Began: finds the top-most raycast target under the pointer (root canvases from the highest
//   sorting order down, inside a canvas the last drawn first; masks clip hits like drawing), sends
//   enter, then pointer down to the first object upwards from the hit that handles it, and remembers
//   the first object upwards that handles drags (it gets InitializePotentialDrag at once).
// - Moved / Stationary: enter and exit as the pointer crosses elements; once the pointer has moved
//   m_pixelDragThreshold pixels from where it went down, BeginDrag, then Drag on every move, to the drag
//   object. A drag that starts takes the press away from a different pressed object (it gets pointer
//   up and will not be clicked), so scrolling a list never clicks the button under the finger.
// - Ended: pointer up to the pressed object; click when the object that handles clicks under the
//   release point is the pressed one; EndDrag if dragging; exit. Canceled: the same, without click.
// Events go to every active, enabled component of the target object that implements the handler
// interface; handlers may create or destroy objects (even the event system) and may throw: a throw is
// logged and the next handler still runs. Selection: a press deselects the selected object unless the
// press lands on it (a component selects itself through SetSelectedGameObject).
//
// IsPointerOverUI answers whether an interface raycast target lies under a point (or the finger is
// held on one), for game input that must ignore touches meant for the interface.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Input.hpp"
#include "engine/Object.hpp"

namespace engine::ui {

class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    explicit operator bool() const { return static_cast<bool>(gameObject); }
};

class PointerEventData {
public:
    int pointerId = 0;
    Vector2 position;       // view pixels
    Vector2 delta;          // since the previous event of this pointer
    Vector2 pressPosition;  // where it went down
    Vector2 scrollDelta;    // scroll events: the wheel's turn in notches, y > 0 upwards
    double clickTime = 0;   // unscaled time of the press
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;  // InitializePotentialDrag handlers may clear it
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;     // the object the pointer is over
    Ref<GameObject> pointerPress;     // the object that took the press
    Ref<GameObject> rawPointerPress;  // the object hit by the press
    Ref<GameObject> pointerDrag;      // the object that gets drag events
    std::vector<Ref<GameObject>> hovered;

    bool used = false;
    void Use() { used = true; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

namespace detail {
void ReportHandlerFailure(const char* what);
}

// Sending one event to the components of one object, or of the first object upwards that takes it.
namespace ExecuteEvents {

// Calls `fn` on every active, enabled component of `target` that implements H; true when any did.
template <class H, class Fn>
bool Execute(GameObject* target, Fn&& fn) {
    if (!target || !target->IsAlive()) return false;
    std::vector<Ref<Component>> found;
    for (Component* c : target->GetComponents<Component>())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) found.emplace_back(c);
    for (auto& ref : found) {
        if (!ref) continue;
        try {
            fn(*dynamic_cast<H*>(ref.Get()));
        } catch (const std::exception& e) {
            detail::ReportHandlerFailure(e.what());
        } catch (...) {
            detail::ReportHandlerFailure("unknown exception");
        }
    }
    return !found.empty();
}

// The first object from `start` upwards with an active, enabled component implementing H.
template <class H>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parentObject())
        for (Component* c : o->GetComponents<Component>())
            if (c->isActiveAndEnabled() && dynamic_cast<H*>(c)) return o;
    return nullptr;
}

// Execute on GetEventHandler<H>(start); answers the object that took it, or none.
template <class H, class Fn>
GameObject* ExecuteHierarchy(GameObject* start, Fn&& fn) {
    GameObject* target = GetEventHandler<H>(start);
    if (target) Execute<H>(target, std::forward<Fn>(fn));
    return target;
}

}  // namespace ExecuteEvents

class EventSystem final : public Component {
public:
    // The event system that processes input now (the first enabled one), or none.
    static EventSystem* current();

    // Every raycast target under a view-pixel point, top-most first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    // The top-most one.
    static RaycastResult Raycast(Vector2 screenPosition);

    // True while pointer `pointerId` is held on an interface element (it went down on one).
    bool IsPointerOverGameObject(int pointerId) const;
    GameObject* currentSelectedGameObject() const { return m_selected.Get(); }
    // Deselects the previous object (IDeselectHandler) and selects `selected` (ISelectHandler).
    void SetSelectedGameObject(GameObject* selected);

    int pixelDragThreshold() const { return m_pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_pixelDragThreshold = pixels; }

    // One touch, as Update feeds them (also usable to drive the interface directly).
    void ProcessTouch(const Touch& touch);
    // A wheel turn over `position`: the first IScrollHandler from the element under it upwards gets
    // it (Update feeds the mouse's; tests may call it).
    void ProcessScroll(Vector2 position, Vector2 notches);
    // The pointer's state while it is down, or none.
    const PointerEventData* GetPointer(int pointerId) const;

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Template fields: m_pixelDragThreshold.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    using PointerPtr = std::shared_ptr<PointerEventData>;
    void Press(const PointerPtr& p);
    void Move(const PointerPtr& p);
    void Release(const PointerPtr& p, bool canceled);
    void HandleEnterExit(PointerEventData& p, GameObject* newEnter);
    void ReleaseAll();

    int m_pixelDragThreshold = 10;
    Ref<GameObject> m_selected;
    std::map<int, PointerPtr> m_pointers;
};

// Whether an interface element that takes hits lies under `position` (view pixels), or finger
// `fingerId` is held on one. Suits InputManager::SetOverUITest.
bool IsPointerOverUI(int fingerId, Vector2 position);

}  // namespace engine::ui
