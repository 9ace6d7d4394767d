// The two singleton bases every manager and per-game object is built on.
//
// SceneSingleton<T>: a manager component placed in the start scene, reached through T::Instance().
//   The first lookup finds the first active T in the scene and initialises it if it has not been
//   initialised yet; Initialize also runs when the component wakes. Overrides of Initialize call the
//   base first. The load protocol: Load(complete) must call `complete` exactly once; LoadComplete()
//   runs after the whole load list. A destroyed manager is forgotten (its weak reference dies), and
//   the next lookup searches again.
// SingletonObject<T>: a once-per-game object (stage, controllers, screens, popup manager). It is
//   published by Initialize(parameters) and withdrawn by Clear(parameters); there is no lookup.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"

// Loosely typed values handed to Initialize, Clear, popups and pooled objects; every receiver says
// what it expects at each index.
using Parameters = std::vector<std::any>;

// Reads parameters[index] as T; none when absent or of another type.
template <class T>
const T* ParamAt(const Parameters& p, size_t index) {
    if (index >= p.size()) return nullptr;
    return std::any_cast<T>(&p[index]);
}

namespace detail {
std::string DemangledName(const char* mangled);
void LogMissingManager(const std::string& name);
}  // namespace detail

class ISceneSingleton : public engine::Component {
public:
    virtual void Initialize() { m_initialize = true; }
    virtual void Load(std::function<void()> complete) { complete(); }
    virtual void LoadComplete() {}
    bool IsInitialized() const { return m_initialize; }

protected:
    void Awake() override {
        if (!m_initialize) Initialize();
    }

private:
    bool m_initialize = false;
};

template <class T>
class SceneSingleton : public ISceneSingleton {
public:
    static T* Instance() {
        if (T* live = s_instance.Get()) return live;
        if (!engine::Runtime::HasCurrent()) return nullptr;
        T* found = engine::Runtime::Current().scene().template FindFirstObjectOfType<T>();
        if (!found) {
            detail::LogMissingManager(detail::DemangledName(typeid(T).name()));
            return nullptr;
        }
        s_instance = found;
        if (!found->IsInitialized()) found->Initialize();
        return found;
    }
    static bool IsInstance() { return static_cast<bool>(s_instance); }

    void Initialize() override {
        ISceneSingleton::Initialize();
        s_instance = static_cast<T*>(this);
    }

private:
    static inline engine::Ref<T> s_instance;
};

class ISingletonObject {
public:
    virtual ~ISingletonObject() = default;
    virtual void Initialize(const Parameters& parameters = {}) = 0;
    virtual void Clear(const Parameters& parameters = {}) = 0;
};

template <class T>
class SingletonObject : public engine::Component, public ISingletonObject {
public:
    static T* Instance() { return s_instance.Get(); }
    static void SetInstance(T* instance) { s_instance = instance; }

    void Initialize(const Parameters& parameters = {}) override { s_instance = static_cast<T*>(this); }
    void Clear(const Parameters& parameters = {}) override {
        if (s_instance.Get() == this) s_instance = nullptr;
    }

private:
    static inline engine::Ref<T> s_instance;
};
