/*
 * Turns touches and wheel turns into handler calls on interface objects. Update feeds each touch
 * to ProcessTouch, which keeps one shared PointerEventData per finger in m_pointers and passes it
 * to Press, Move or Release; each of these raycasts first, then brings the hovered chain up to
 * date through HandleEnterExit. Handlers may destroy objects or the event system itself, so these
 * methods hold a Ref to themselves and stop after a call that leaves it empty. Enabled systems are
 * listed in one static vector, from which current() picks the one that works.
 */
#include "engine/ui/EventSystem.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/UITypes.hpp"

namespace engine::ui {

// Defined here so that the header's templates can log from their catch blocks without including
// spdlog.
void detail::ReportHandlerFailure(const char* what) {
    spdlog::error("interface event handler threw: {}", what);
}

namespace {

// Enabled systems in the order they were enabled. The function-local static is built on first use,
// so it does not depend on static initialisation order.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

double Now() {
    return Runtime::HasCurrent() ? Runtime::Current().time().unscaledTime : 0.0;
}

}  // namespace

// Dead entries are erased first because the loop dereferences each one. Only a system in the
// runtime's current scene qualifies; without a runtime `scene` is null, nothing matches and the
// answer is null.
EventSystem* EventSystem::current() {
    auto& all = Systems();
    std::erase_if(all, [](const Ref<EventSystem>& e) { return !e; });
    Scene* scene = Runtime::HasCurrent() ? &Runtime::Current().scene() : nullptr;
    for (auto& e : all)
        if (e->isActiveAndEnabled() && &e->gameObject().scene() == scene) return e.Get();
    return nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<RaycastResult> out;
    std::vector<Canvas*> canvases = Canvas::RootCanvases();
    // RootCanvases and Walk both give bottom-first order, so both are reversed to put the top-most
    // hit at the front: canvases here, elements when `hits` is appended.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<RaycastResult> hits;  // drawing order
        canvas->Walk([&](const ElementState& e) {
            if (e.clipped && !e.clip.Contains(screen)) return true;  // its children are clipped alike
            for (const auto& c : e.object->components()) {
                if (c.get() == e.rectTransform || c.get() == &e.object->transform()) continue;
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
                // The point is taken into the element's own space, where HitTest can compare it
                // with the unrotated `rect`. A matrix without an inverse cannot be hit.
                const auto inverse = e.world.Inverse();
                if (!inverse) continue;
                if (g->HitTest(inverse->Apply(screen), e.rect)) {
                    hits.push_back({Ref<GameObject>(e.object), Ref<Graphic>(g), Ref<Canvas>(canvas)});
                    // One hit per object is enough, even if several of its graphics contain the
                    // point.
                    break;
                }
            }
            // Children are entered even when the parent was missed, since they may lie outside its
            // rectangle.
            return true;
        });
        out.insert(out.end(), hits.rbegin(), hits.rend());
    }
    return out;
}

RaycastResult EventSystem::Raycast(Vector2 screen) {
    std::vector<RaycastResult> all = RaycastAll(screen);
    return all.empty() ? RaycastResult{} : all.front();
}

// Either reference is enough: when a drag takes the press away, Move clears rawPointerPress but
// pointerDrag remains, so the answer stays true until release.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it != m_pointers.end() && (it->second->rawPointerPress || it->second->pointerDrag);
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : it->second.get();
}

// m_selected changes before any handler runs, so OnDeselect already sees the new selection. If
// that handler selects something else, the second check skips OnSelect for the outdated object.
// Selecting the same object again sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* selected) {
    if (m_selected == selected) return;
    Ref<GameObject> previous = m_selected;
    m_selected = selected;
    if (previous)
        ExecuteEvents::Execute<IDeselectHandler>(previous.Get(), [](IDeselectHandler& h) { h.OnDeselect(); });
    if (m_selected && m_selected == selected)
        ExecuteEvents::Execute<ISelectHandler>(selected, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Update() {
    // Only the current system goes on, so several enabled ones do not handle the same touch twice.
    if (current() != this || !Runtime::HasCurrent()) return;
    // A copy: a handler may destroy this system, and the runtime refills input next frame only.
    const std::vector<Touch> touches = Runtime::Current().input().touches();
    Ref<EventSystem> self(this);
    for (const Touch& t : touches) {
        if (!self || !isActiveAndEnabled()) return;
        ProcessTouch(t);
    }
    if (!self || !isActiveAndEnabled()) return;
    const InputState& input = Runtime::Current().input();
    if (input.scrollDelta() != Vector2{0, 0}) ProcessScroll(input.pointerPosition(), input.scrollDelta());
}

// The event data is local and never enters m_pointers, so scrolling leaves press, hover and drag
// state alone. Over no target nothing is sent.
void EventSystem::ProcessScroll(Vector2 position, Vector2 notches) {
    const RaycastResult hit = Raycast(position);
    if (!hit) return;
    PointerEventData data;
    data.pointerId = -1;
    data.position = position;
    data.scrollDelta = notches;
    data.pointerCurrentRaycast = hit;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit.gameObject.Get(),
                                                    [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::ProcessTouch(const Touch& touch) {
    auto it = m_pointers.find(touch.fingerId);
    if (touch.phase == TouchPhase::Began) {
        if (it != m_pointers.end()) {
            // A finger that went down again without ending: finish the old press first.
            PointerPtr old = it->second;
            Release(old, true);
            m_pointers.erase(touch.fingerId);
        }
        auto p = std::make_shared<PointerEventData>();
        p->pointerId = touch.fingerId;
        p->position = p->pressPosition = touch.position;
        // Stored before Press so that handlers called from it can already find the pointer through
        // GetPointer.
        m_pointers[touch.fingerId] = p;
        Press(p);
        return;
    }
    if (it == m_pointers.end()) return;  // a finger that went down before this system listened
    // This copy keeps the data alive if a handler empties m_pointers or destroys the system.
    PointerPtr p = it->second;
    // The delta needs the old position, so it comes first: from (100, 200) to (103, 204) it is (3,
    // 4).
    p->delta = touch.position - p->position;
    p->position = touch.position;
    if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary) {
        Move(p);
        return;
    }
    Ref<EventSystem> self(this);
    Release(p, touch.phase == TouchPhase::Canceled);
    // Erased only after the handlers have run, so they can still query the pointer, and by key
    // because they may have changed the map.
    if (self) m_pointers.erase(touch.fingerId);
}

void EventSystem::Press(const PointerPtr& p) {
    Ref<EventSystem> self(this);
    p->eligibleForClick = true;
    p->delta = {0, 0};
    p->dragging = false;
    p->useDragThreshold = true;
    p->used = false;
    p->clickTime = Now();
    const RaycastResult hit = Raycast(p->position);
    p->pointerCurrentRaycast = hit;
    p->pointerPressRaycast = hit;
    GameObject* over = hit.gameObject.Get();

    HandleEnterExit(*p, over);
    if (!self) return;
    over = hit.gameObject.Get();  // an enter handler may have destroyed it

    // Pressing anywhere but the selected object deselects it.
    if (m_selected && ExecuteEvents::GetEventHandler<ISelectHandler>(over) != m_selected.Get())
        SetSelectedGameObject(nullptr);
    if (!self) return;
    over = hit.gameObject.Get();

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(*p); });
    if (!self) return;
    over = hit.gameObject.Get();
    // An object that handles clicks but not pointer down still becomes the pressed object,
    // otherwise Release could not match it for a click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    p->pointerPress = pressed;
    p->rawPointerPress = over;
    // Looked up separately from the press, so the two may differ, as with a button inside a
    // draggable list.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    p->pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(*p); });
}

// Enter and exit are sent for every pointer; the rest applies only if the press found a drag
// handler.
void EventSystem::Move(const PointerPtr& p) {
    Ref<EventSystem> self(this);
    const RaycastResult hit = Raycast(p->position);
    p->pointerCurrentRaycast = hit;
    HandleEnterExit(*p, hit.gameObject.Get());
    if (!self || !p->pointerDrag) return;

    if (!p->dragging) {
        // Squared lengths avoid a square root. With the default threshold of 10, a travel of (6,
        // 8) gives 100 >= 100 and starts the drag, while (6, 7) gives 85 and does not.
        const Vector2 travel = p->position - p->pressPosition;
        const float threshold = static_cast<float>(m_pixelDragThreshold);
        const bool far =
            !p->useDragThreshold || travel.x * travel.x + travel.y * travel.y >= threshold * threshold;
        if (!far) return;
        ExecuteEvents::Execute<IBeginDragHandler>(p->pointerDrag.Get(),
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(*p); });
        if (!self) return;
        // Set after OnBeginDrag, which therefore still sees `dragging` false. The same call goes
        // on to send the first OnDrag.
        p->dragging = true;
    } else if (p->delta == Vector2{0, 0}) {
        return;  // resting fingers do not drag
    }
    // The press is cleared before OnPointerUp so that Release will not send it again. If the
    // pressed and dragged objects are the same, the press stays and a release over that object
    // still clicks it.
    if (p->pointerPress && p->pointerPress != p->pointerDrag) {
        GameObject* pressed = p->pointerPress.Get();
        p->pointerPress.Reset();
        p->rawPointerPress.Reset();
        p->eligibleForClick = false;
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
        if (!self) return;
    }
    if (p->pointerDrag)
        ExecuteEvents::Execute<IDragHandler>(p->pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(*p); });
}

// The order is pointer up, click, end drag, exit; `canceled` leaves out only the click.
void EventSystem::Release(const PointerPtr& p, bool canceled) {
    Ref<EventSystem> self(this);
    const RaycastResult hit = Raycast(p->position);
    p->pointerCurrentRaycast = hit;
    if (GameObject* pressed = p->pointerPress.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
    if (!self) return;
    GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.gameObject.Get());
    // The press must match the first click handler upwards from the release point. If a child took
    // pointer down and only its parent handles clicks, they differ and no click is sent.
    if (!canceled && p->eligibleForClick && p->pointerPress && p->pointerPress == clickTarget)
        ExecuteEvents::Execute<IPointerClickHandler>(clickTarget,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(*p); });
    if (!self) return;
    if (p->pointerDrag && p->dragging)
        ExecuteEvents::Execute<IEndDragHandler>(p->pointerDrag.Get(),
                                                [&](IEndDragHandler& h) { h.OnEndDrag(*p); });
    if (!self) return;
    // Cleared before the exit events, whose handlers then see a pointer that holds nothing.
    p->dragging = false;
    p->pointerPress.Reset();
    p->rawPointerPress.Reset();
    p->pointerDrag.Reset();
    p->eligibleForClick = false;
    // A finger that lifts leaves whatever it was over.
    HandleEnterExit(*p, nullptr);
}

// `hovered` runs from the outermost object to the innermost, newChain the other way. Moving from A
// to its sibling B with `hovered` = Root, Panel, A: A leaves, commonRoot is Panel, B enters and
// `hovered` becomes Root, Panel, B. A null target makes everything leave.
void EventSystem::HandleEnterExit(PointerEventData& p, GameObject* newEnter) {
    if (p.pointerEnter == newEnter) return;
    Ref<EventSystem> self(this);
    std::vector<Ref<GameObject>> newChain;
    for (GameObject* o = newEnter; o; o = o->parentObject()) newChain.emplace_back(o);
    auto inNew = [&](GameObject* o) {
        return std::any_of(newChain.begin(), newChain.end(),
                           [o](const Ref<GameObject>& r) { return r == o; });
    };
    // Exit every hovered object that the new target is not inside, innermost first.
    std::vector<Ref<GameObject>> leaving;
    for (auto it = p.hovered.rbegin(); it != p.hovered.rend(); ++it)
        if (*it && !inNew(it->Get())) leaving.push_back(*it);
    // The last match wins, which is the deepest shared ancestor because `hovered` starts at the
    // outermost object.
    GameObject* commonRoot = nullptr;
    for (auto& r : p.hovered)
        if (r && inNew(r.Get())) commonRoot = r.Get();
    p.pointerEnter = newEnter;
    std::vector<Ref<GameObject>> stay;
    for (auto& r : p.hovered)
        if (r && inNew(r.Get())) stay.push_back(r);
    for (auto& r : leaving) {
        if (r)
            ExecuteEvents::Execute<IPointerExitHandler>(r.Get(),
                                                        [&](IPointerExitHandler& h) { h.OnPointerExit(p); });
        if (!self) return;
    }
    // Enter the new target and its ancestors up to (not including) the part already hovered.
    std::vector<Ref<GameObject>> entering;
    for (auto& r : newChain) {
        if (!r || r.Get() == commonRoot) break;
        entering.push_back(r);
    }
    p.hovered = stay;
    // Reversed to keep `hovered` outermost first, although the enter events below go innermost
    // first.
    for (auto it = entering.rbegin(); it != entering.rend(); ++it) p.hovered.push_back(*it);
    for (auto& r : entering) {
        if (r)
            ExecuteEvents::Execute<IPointerEnterHandler>(
                r.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
        if (!self) return;
    }
}

void EventSystem::ReleaseAll() {
    Ref<EventSystem> self(this);
    std::map<int, PointerPtr> pointers;
    // The swap empties m_pointers first, so handlers that touch the map cannot disturb this loop.
    pointers.swap(m_pointers);
    for (auto& [id, p] : pointers) {
        Release(p, true);
        if (!self) return;
    }
}

void EventSystem::OnEnable() {
    auto& all = Systems();
    // Keeps a system from being listed twice, which keeps its place in the order current()
    // searches.
    if (std::none_of(all.begin(), all.end(), [this](const Ref<EventSystem>& e) { return e == this; }))
        all.emplace_back(this);
    EnsureTypesRegistered();
}

void EventSystem::OnDisable() {
    // Held presses end (without clicks) so no button stays pressed and no drag stays open.
    ReleaseAll();
    std::erase_if(Systems(), [this](const Ref<EventSystem>& e) { return !e || e == this; });
}

// The held test comes first so that a finger that slid off its element still counts. The raycast
// also works when no event system is current.
bool IsPointerOverUI(int fingerId, Vector2 position) {
    if (EventSystem* es = EventSystem::current(); es && es->IsPointerOverGameObject(fingerId)) return true;
    return static_cast<bool>(EventSystem::Raycast(position));
}

bool EventSystem::RegisterType() {
    static const bool done = RegisterComponent<EventSystem>(
        "EventSystem", [](auto& t) { t.Field("m_pixelDragThreshold", &EventSystem::m_pixelDragThreshold); });
    return done;
}

// Runs the registration during static initialisation; the static inside RegisterType makes further
// calls harmless.
const bool EventSystem::registered = RegisterType();

}  // namespace engine::ui
