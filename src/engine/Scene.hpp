// The loaded scene: its root objects and the lists of components the frame loop visits.
//
// Lookups walk the roots in order, depth first, and see only objects active in the hierarchy.
// Lists tolerate components being enabled, disabled or destroyed while they are walked: removals
// leave a hole that is compacted after the walk, additions are visited from the next walk on.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

class ComponentList {
public:
    explicit ComponentList(int32_t Component::*slot) : m_slot(slot) {}
    void Add(Component* c);
    void Remove(Component* c);
    // Calls fn on every live entry; entries added during the walk wait for the next one.
    template <class Fn>
    void Walk(Fn&& fn) {
        ++m_walking;
        const size_t n = m_items.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = m_items[i]) fn(c);
        --m_walking;
        Compact();
    }
    // Like Walk, but also visits entries added during the walk (used for Start).
    template <class Fn>
    void Drain(Fn&& fn) {
        ++m_walking;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (Component* c = m_items[i]) {
                c->*m_slot = -1;
                m_items[i] = nullptr;
                fn(c);
            }
        --m_walking;
        m_items.clear();
        m_holes = 0;
    }
    size_t size() const { return m_items.size() - m_holes; }

private:
    void Compact();
    std::vector<Component*> m_items;
    int32_t Component::*m_slot;
    int m_walking = 0;
    size_t m_holes = 0;
};

class Scene {
public:
    Scene();
    ~Scene();

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }

    // The first active object of class T, or none.
    template <class T>
    T* FindFirstObjectOfType() const {
        T* found = nullptr;
        for (auto& root : m_roots)
            if ((found = root->GetComponentInChildren<T>(false))) break;
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& root : m_roots) root->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    // A root object by name, or none.
    GameObject* FindRoot(std::string_view name) const;
    // Calls fn on every component of every object (active or not), roots in order, depth first.
    void ForEachComponent(const std::function<void(Component&)>& fn) const;

    // Destroys every object now (scene teardown).
    void Clear();

    // Live counts, for leak checks in tests and the debug overlay.
    size_t ObjectCount() const { return m_objectCount; }
    size_t UpdateListSize() const { return m_update.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    friend void DestroyImmediate(GameObject* object);
    friend void DestroyImmediate(Component* component);
    void AddRoot(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> DetachRoot(GameObject* root);
    void Register(Component& c);
    void Unregister(Component& c);
    void NeedsStart(Component& c);
    void ForgetStart(Component& c) { m_start.Remove(&c); }

    std::vector<std::unique_ptr<GameObject>> m_roots;
    ComponentList m_update{&Component::m_updateSlot};
    ComponentList m_late{&Component::m_lateSlot};
    ComponentList m_fixed{&Component::m_fixedSlot};
    ComponentList m_start{&Component::m_startSlot};
    size_t m_objectCount = 0;
};

}  // namespace engine
