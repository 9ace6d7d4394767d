// UIEvent: a list of listeners that interface components call (a button's onClick, a field's edits).
//
// Listeners run in the order they were added. A listener may add or remove listeners, or destroy the
// component that owns the event, while it runs: Invoke calls the listeners that were registered when
// it started and skips those removed since (and all of them once the event itself is destroyed).
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine::ui {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;
    // Listeners still waiting in a running Invoke are skipped once their event is gone.
    ~UIEvent() { RemoveAllListeners(); }

    // Answers an id for RemoveListener.
    int AddListener(Listener listener) {
        const int id = ++m_nextId;
        m_listeners.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
        return id;
    }
    void RemoveListener(int id) {
        for (auto& e : m_listeners)
            if (e->id == id) e->live = false;
        std::erase_if(m_listeners, [id](const std::shared_ptr<Entry>& e) { return e->id == id; });
    }
    void RemoveAllListeners() {
        for (auto& e : m_listeners) e->live = false;
        m_listeners.clear();
    }
    size_t listenerCount() const { return m_listeners.size(); }

    void Invoke(Args... args) const {
        const std::vector<std::shared_ptr<Entry>> snapshot = m_listeners;
        for (const auto& e : snapshot)
            if (e->live && e->fn) e->fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> m_listeners;
    int m_nextId = 0;
};

}  // namespace engine::ui
