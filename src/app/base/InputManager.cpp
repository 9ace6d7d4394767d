/*
 * Turns the phases of the touch at index 0 into events and passes them to listeners kept in one
 * ordered list per touch type. An accepted Began sets m_touch01, and press and up are dispatched
 * only while it is set. RemoveListener leaves the list alone and starts a routine that empties the
 * slot at the end of the frame; AddListener for the same id cancels that routine.
 */
#include "app/base/InputManager.hpp"

#include "engine/Runtime.hpp"

namespace {
InputManager::OverUITest& OverUI() {
    static InputManager::OverUITest test;
    return test;
}
}  // namespace

void InputManager::SetOverUITest(OverUITest test) {
    OverUI() = std::move(test);
}

InputManager::Listener* InputManager::ListenerMap::Find(int32_t id) {
    for (auto& [key, listener] : entries)
        if (key == id) return &listener;
    return nullptr;
}

const InputManager::Listener* InputManager::ListenerMap::Find(int32_t id) const {
    for (auto& [key, listener] : entries)
        if (key == id) return &listener;
    return nullptr;
}

void InputManager::Initialize() {
    SceneSingleton::Initialize();
    for (Touch t : {Touch::M1_Press, Touch::M1_Up, Touch::M1_Down}) m_touchCallbackDictionary[t] = {};
    for (Touch t : {Touch::M1_Press, Touch::M1_Up, Touch::M1_Down}) m_removeRoutineDictionary[t] = {};
}

void InputManager::Update() {
    const auto& input = engine::Runtime::Current().input();
    if (input.touchCount() == 0) return;
    const engine::Touch& touch = input.GetTouch(0);
    switch (touch.phase) {
        case engine::TouchPhase::Moved:
        case engine::TouchPhase::Stationary:
            if (m_touch01) Callback(Touch::M1_Press, touch.position);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            if (m_touch01) {
                // Cleared before the dispatch, so an M1_Up listener that asks TouchInProgress
                // already gets false.
                m_touch01 = false;
                Callback(Touch::M1_Up, touch.position);
            }
            break;
        case engine::TouchPhase::Began:
            if (m_touch01) break;
            if (OverUI() && OverUI()(touch.fingerId, touch.position)) break;
            m_touch01 = true;
            Callback(Touch::M1_Down, touch.position);
            break;
    }
}

void InputManager::AddListener(Touch touchType, int32_t instanceID, Listener callback) {
    ListenerMap& map = m_touchCallbackDictionary[touchType];
    // An emptied slot is still found and reused: if ids 5 and 7 are registered and 5 is removed
    // and later added again, 5 still runs before 7.
    Listener* slot = map.Find(instanceID);
    if (!slot) {
        map.entries.emplace_back(instanceID, Listener{});
        slot = &map.entries.back().second;
    }
    // A removal still waiting would empty the slot at the end of this frame and take the new
    // listener with it. The reset entry has ticket 0, which matches no removal, since tickets
    // start at 1.
    auto& pending = m_removeRoutineDictionary[touchType];
    if (auto it = pending.find(instanceID); it != pending.end() && it->second.routine) {
        it->second.routine.Stop();
        it->second = {};
    }
    *slot = std::move(callback);
}

engine::Routine InputManager::RemoveAtEndOfFrame(Touch touchType, int32_t instanceID, uint64_t ticket) {
    co_await engine::EndOfFrame{};
    // Act only while still the pending removal of that id: after ClearAllListener (or a newer
    // removal) there is nothing of ours left to remove, and a listener added since must stay.
    auto& pending = m_removeRoutineDictionary[touchType];
    auto it = pending.find(instanceID);
    if (it == pending.end() || it->second.ticket != ticket) co_return;
    // The slot is emptied, not erased, so the other entries keep their index and their dispatch
    // order.
    if (Listener* slot = m_touchCallbackDictionary[touchType].Find(instanceID)) *slot = nullptr;
    it->second = {};
}

void InputManager::RemoveListener(Touch touchType, int32_t instanceID) {
    const uint64_t ticket = m_nextTicket++;
    auto& entry = m_removeRoutineDictionary[touchType][instanceID];
    if (entry.routine) entry.routine.Stop();
    entry.ticket = ticket;
    entry.routine = StartRoutine(RemoveAtEndOfFrame(touchType, instanceID, ticket));
}

// Takes effect at once, unlike RemoveListener. A removal routine that still wakes up finds no
// entry for its id and returns.
void InputManager::ClearAllListener() {
    for (auto& [t, map] : m_touchCallbackDictionary) map.entries.clear();
    for (auto& [t, map] : m_removeRoutineDictionary) map.clear();
}

void InputManager::Callback(Touch touchType, engine::Vector2 pos) {
    auto it = m_touchCallbackDictionary.find(touchType);
    if (it == m_touchCallbackDictionary.end()) return;
    auto& entries = it->second.entries;
    const size_t n = entries.size();
    // The live size is checked as well because a listener may call ClearAllListener, which empties
    // the list under this loop.
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        // A copy: the listener may replace or clear itself while it runs.
        Listener listener = entries[i].second;
        if (listener) listener(pos);
    }
}

// Stays true after RemoveListener until the end of the frame, and is false for a slot that has
// been emptied.
bool InputManager::HasListener(Touch touchType, int32_t instanceID) const {
    auto it = m_touchCallbackDictionary.find(touchType);
    if (it == m_touchCallbackDictionary.end()) return false;
    const Listener* l = it->second.Find(instanceID);
    return l && *l;
}

static const bool kRegistered = engine::RegisterComponent<InputManager>("InputManager");
