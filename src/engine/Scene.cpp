/*
 * Owns the root objects and keeps the component lists for the frame loop. A component stores its
 * own index in each list, so adding and removing need no search. Removal leaves a null entry, and
 * Compact closes the gaps and renumbers once no walk is under way.
 */
#include "engine/Scene.hpp"

#include <algorithm>

namespace engine {

void ComponentList::Add(Component* c) {
    if (c->*m_slot >= 0) return;
    c->*m_slot = static_cast<int32_t>(m_items.size());
    m_items.push_back(c);
}

void ComponentList::Remove(Component* c) {
    const int32_t slot = c->*m_slot;
    // Not being listed is fine: Unregister tries all three lists whatever hooks the component has.
    if (slot < 0) return;
    m_items[static_cast<size_t>(slot)] = nullptr;
    c->*m_slot = -1;
    ++m_holes;
    Compact();
}

void ComponentList::Compact() {
    if (m_walking > 0 || m_holes == 0) return;
    size_t out = 0;
    // Order is kept: from A, null, C, the entry C moves from slot 2 to 1, and its stored index
    // must follow or a later Remove would clear the wrong entry.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (Component* c = m_items[i]) {
            m_items[out] = c;
            c->*m_slot = static_cast<int32_t>(out);
            ++out;
        }
    }
    m_items.resize(out);
    m_holes = 0;
}

Scene::Scene() = default;
Scene::~Scene() {
    Clear();
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : m_roots)
        if (r->name == name) return r.get();
    return nullptr;
}

void Scene::ForEachComponent(const std::function<void(Component&)>& fn) const {
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        for (size_t i = 0; i < o.components().size(); ++i) fn(*o.components()[i]);
        for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (size_t i = 0; i < m_roots.size(); ++i) walk(*m_roots[i]);
}

void Scene::Clear() {
    // Last root first, so that managers created first go last.
    while (!m_roots.empty()) {
        GameObject* last = m_roots.back().get();
        DestroyImmediate(last);
        // Removes the root here if DestroyImmediate left it in place; otherwise the loop would not
        // end.
        if (!m_roots.empty() && m_roots.back().get() == last) m_roots.pop_back();
    }
}

void Scene::AddRoot(std::unique_ptr<GameObject> root) {
    m_roots.push_back(std::move(root));
}

// Hands ownership to the caller, or returns null if the object is not a root.
std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* root) {
    for (auto it = m_roots.begin(); it != m_roots.end(); ++it)
        if (it->get() == root) {
            auto owned = std::move(*it);
            m_roots.erase(it);
            return owned;
        }
    return nullptr;
}

void Scene::Register(Component& c) {
    if (c.m_hooks & kHookUpdate) m_update.Add(&c);
    if (c.m_hooks & kHookLateUpdate) m_late.Add(&c);
    if (c.m_hooks & kHookFixedUpdate) m_fixed.Add(&c);
}

void Scene::Unregister(Component& c) {
    m_update.Remove(&c);
    m_late.Remove(&c);
    m_fixed.Remove(&c);
}

void Scene::NeedsStart(Component& c) {
    m_start.Add(&c);
}

}  // namespace engine
