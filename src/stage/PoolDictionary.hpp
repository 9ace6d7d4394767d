// PoolDictionary<TKey, T>: a keyed pool of reusable objects (T derives from PoolItem).
//
// Each key has one or more templates. Generate(key) hands out the idle object of that key that was
// returned last; only when none is idle does it make a new one, from one of the key's templates
// chosen uniformly at random, under the pool's parent, and call its Initialize once. Every handed-out
// object is remembered with its key until it is returned. Return puts the object back on its key's
// idle stack, moves it under the pool's parent, hides it and calls its Clear.
//
// Rules:
// - The pool never destroys objects; idle ones stay hidden under the parent. An object destroyed by
//   someone else is skipped and forgotten.
// - An object is handed out at most once at a time: returning an object that is not handed out (a
//   second return, or an object of another pool) is refused with a log line, so it can never sit
//   twice on an idle stack.
// - Once every key has made as many objects as it needs at the same time, Generate and Return
//   allocate nothing.
// - The random choice of template uses the pool's own generator; SetRandomSeed makes it repeatable.
//
// How an owner uses it (EffectManager does exactly this): collect the templates per key in the
// order they are listed, build the pool with them and the owner's own transform as the parent, then
// Generate / Return / Clear.
//
//     PoolDictionary<EffectType, Effect>::TemplateMap groups;
//     groups[type].push_back(PoolTemplate<Effect>::FromPath("templates/effect_pop.json"));
//     m_poolDictionary = PoolDictionary<EffectType, Effect>(std::move(groups), &transform());
#pragma once

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "stage/PoolItem.hpp"

namespace detail {
// Builds the template file at `path` under `parent`; none (and a log line) when it cannot be built.
engine::GameObject* InstantiatePoolTemplate(const std::string& path, engine::Transform* parent);
// Destroys an object that was built for the pool but cannot serve it.
void DiscardPoolObject(engine::GameObject* object, const std::string& templateName, const char* wanted);
}  // namespace detail

// One way of making a fresh pooled object: `create(parent)` builds it under `parent` and answers the
// T on its root, or none when it cannot.
template <class T>
struct PoolTemplate {
    std::string name;  // for log lines
    std::function<T*(engine::Transform* parent)> create;

    // A template file (assets/...json) whose root carries a T.
    static PoolTemplate FromPath(const std::string& path) {
        PoolTemplate t;
        t.name = path;
        t.create = [path](engine::Transform* parent) -> T* {
            engine::GameObject* object = detail::InstantiatePoolTemplate(path, parent);
            if (!object) return nullptr;
            if (T* item = object->GetComponent<T>()) return item;
            detail::DiscardPoolObject(object, path, "the pooled component");
            return nullptr;
        };
        return t;
    }
};

template <class TKey, class T>
class PoolDictionary {
    static_assert(std::is_base_of_v<PoolItem, T>, "pooled objects derive from PoolItem");

public:
    using Template = PoolTemplate<T>;
    using TemplateMap = std::map<TKey, std::vector<Template>>;

    PoolDictionary() = default;
    // Keeps the templates and the parent, with an empty idle stack for every key.
    PoolDictionary(TemplateMap templates, engine::Transform* parent)
        : m_parent(parent), m_templateDictionary(std::move(templates)) {
        for (auto& [key, list] : m_templateDictionary) m_cacheDictionary[key];
    }

    // An object of `key`, recorded as handed out, after its Generate(parameters). None (and a log
    // line) when the key has no templates or its template cannot be built.
    T* Generate(const TKey& key, const Parameters& parameters = {}) {
        T* obj = Take(key);
        if (!obj) return nullptr;
        m_useObjDictionary.emplace_back(engine::Ref<T>(obj), key);
        obj->Generate(parameters);
        return obj;
    }

    // Takes `obj` back (see the rules above). With `removeUseList` false the object stays recorded as
    // handed out; only Clear, which forgets the whole record afterwards, uses that.
    void Return(T* obj, bool removeUseList) {
        if (!obj) return;
        auto it = FindUse(obj);
        if (it == m_useObjDictionary.end()) {
            spdlog::warn("pool: '{}' is not handed out, not taking it back", obj->gameObject().name);
            return;
        }
        const TKey key = it->second;
        if (removeUseList) m_useObjDictionary.erase(it);
        PutBack(obj, key);
    }

    // Takes back every handed-out object, then forgets them all.
    void Clear() {
        // The record is detached first: a Clear hook that returns or requests objects must not change
        // the list being walked.
        std::vector<std::pair<engine::Ref<T>, TKey>> handedOut;
        handedOut.swap(m_useObjDictionary);
        for (auto& [ref, key] : handedOut)
            if (T* obj = ref.Get()) PutBack(obj, key);
        handedOut.clear();
        if (m_useObjDictionary.empty()) m_useObjDictionary.swap(handedOut);  // keep the capacity
    }

    // The handed-out objects of `type`, in the order they were handed out.
    std::vector<T*> GetUseObjects(const TKey& type) const {
        std::vector<T*> out;
        for (auto& [ref, key] : m_useObjDictionary)
            if (key == type)
                if (T* obj = ref.Get()) out.push_back(obj);
        return out;
    }

    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }
    engine::Transform* Parent() const { return m_parent.Get(); }
    // Idle objects of `key` (destroyed ones included until they are next skipped).
    size_t IdleCount(const TKey& key) const {
        auto it = m_cacheDictionary.find(key);
        return it == m_cacheDictionary.end() ? 0 : it->second.size();
    }
    size_t UseCount() const { return m_useObjDictionary.size(); }

private:
    using UseList = std::vector<std::pair<engine::Ref<T>, TKey>>;

    typename UseList::iterator FindUse(const T* obj) {
        return std::find_if(m_useObjDictionary.begin(), m_useObjDictionary.end(),
                            [obj](const auto& entry) { return entry.first.Get() == obj; });
    }

    T* Take(const TKey& key) {
        auto& idle = m_cacheDictionary[key];
        while (!idle.empty()) {
            engine::Ref<T> top = std::move(idle.back());
            idle.pop_back();
            if (T* obj = top.Get()) {
                obj->SetActive(true);
                return obj;
            }
        }
        auto found = m_templateDictionary.find(key);
        if (found == m_templateDictionary.end() || found->second.empty()) {
            spdlog::error("pool: no template for key {}", KeyText(key));
            return nullptr;
        }
        const auto& list = found->second;
        std::uniform_int_distribution<size_t> pick(0, list.size() - 1);
        const Template& chosen = list[pick(m_random)];
        T* obj = chosen.create ? chosen.create(m_parent.Get()) : nullptr;
        if (!obj) {
            spdlog::error("pool: template '{}' for key {} could not be built", chosen.name, KeyText(key));
            return nullptr;
        }
        obj->Initialize();
        return obj;
    }

    void PutBack(T* obj, const TKey& key) {
        m_cacheDictionary[key].emplace_back(obj);
        obj->SetParent(m_parent.Get());
        obj->SetActive(false);
        obj->Clear();
    }

    static std::string KeyText(const TKey& key) {
        if constexpr (std::is_enum_v<TKey>)
            return engine::EnumName(key);
        else if constexpr (std::is_arithmetic_v<TKey>)
            return std::to_string(key);
        else if constexpr (std::is_convertible_v<TKey, std::string>)
            return std::string(key);
        else
            return "?";
    }

    engine::Ref<engine::Transform> m_parent;
    TemplateMap m_templateDictionary;
    std::map<TKey, std::vector<engine::Ref<T>>> m_cacheDictionary;
    UseList m_useObjDictionary;
    std::mt19937 m_random{std::random_device{}()};
};
