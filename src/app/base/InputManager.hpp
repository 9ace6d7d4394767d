// Turns the first touch into down, press and up events for registered listeners.
//
// Once a frame the touch at index 0 is polled (other fingers are ignored): a began phase not over an
// interface element dispatches M1_Down and starts a touch sequence; moved or stationary phases of
// that sequence dispatch M1_Press; its end or cancel dispatches M1_Up. A touch that begins over the
// interface is ignored whole. At most one event is dispatched per frame.
//
// Listeners are keyed by the listening object's instance id and keep the dispatch place of their
// first registration. Removal is deferred to the end of the frame, so a listener may remove itself
// from inside its own callback, and a removed listener still hears later events of the same frame.
// Listeners must not be added or replaced from inside a dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"

enum class Touch : int32_t { M1_Up = 0, M1_Down = 1, M1_Press = 2 };

class InputManager : public SceneSingleton<InputManager> {
public:
    using Listener = std::function<void(engine::Vector2)>;
    // Answers whether the pointer with this finger id is over an interface element. The interface
    // toolkit installs the real test; until then nothing is.
    using OverUITest = std::function<bool(int fingerId, engine::Vector2 position)>;
    static void SetOverUITest(OverUITest test);

    void Initialize() override;
    void Update() override;

    void AddListener(Touch touchType, int32_t instanceID, Listener callback);
    void RemoveListener(Touch touchType, int32_t instanceID);
    void ClearAllListener();
    void Callback(Touch touchType, engine::Vector2 pos);

    // True when a listener for `instanceID` would be called now.
    bool HasListener(Touch touchType, int32_t instanceID) const;
    bool TouchInProgress() const { return m_touch01; }

private:
    struct ListenerMap {
        std::vector<std::pair<int32_t, Listener>> entries;  // dispatch order
        Listener* Find(int32_t id);
        const Listener* Find(int32_t id) const;
    };
    engine::Routine RemoveAtEndOfFrame(Touch touchType, int32_t instanceID, uint64_t ticket);

    bool m_touch01 = false;
    std::map<Touch, ListenerMap> m_touchCallbackDictionary;
    struct PendingRemoval {
        engine::RoutineHandle routine;
        uint64_t ticket = 0;
    };
    std::map<Touch, std::map<int32_t, PendingRemoval>> m_removeRoutineDictionary;
    uint64_t m_nextTicket = 1;
};
