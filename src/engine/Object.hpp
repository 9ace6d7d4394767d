// Objects and components: the shape every part of the game is built from.
//
// A GameObject has a name, an active flag, a layer, a Transform (always its first component), further
// components it owns, and child objects it owns. The scene owns the root objects.
//
// Lifetime rules:
// - Destroy(x) takes effect at the end of the frame (or after a delay of game time); DestroyImmediate
//   at once. Destroying an object destroys its components and children.
// - Keep Ref<T> (a weak reference), never a raw pointer, to anything another system may destroy.
//   A Ref tests false once its target has been destroyed; dereferencing a dead Ref asserts.
// - Hooks follow the usual engine order: Awake once when the object is first active, OnEnable /
//   OnDisable whenever the component becomes active-and-enabled or stops being so, Start once before
//   its first Update, OnDestroy once. Update, LateUpdate and FixedUpdate cost nothing for components
//   that do not override them (detected at compile time by AddComponent<T>).
// - Never call the base Component hooks from an override: they are empty.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.hpp"
#include "engine/Routine.hpp"

namespace engine {

class GameObject;
class Component;
class Transform;
class Scene;
struct Collision;
struct Collision2D;
class Collider;
class Collider2D;

struct LifeBlock {
    bool alive = true;
};

// Common base of GameObject and Component: an instance id and a life block for weak references.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    int32_t GetInstanceID() const { return m_instanceId; }
    const std::shared_ptr<LifeBlock>& Life() const { return m_life; }
    bool IsAlive() const { return m_life->alive; }

protected:
    Object();

private:
    friend class GameObject;
    int32_t m_instanceId;
    std::shared_ptr<LifeBlock> m_life;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target), m_life(target ? target->Life() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.GetUnchecked()), m_life(o.LifeUnchecked()) {}

    explicit operator bool() const { return m_ptr && m_life && m_life->alive; }
    T* Get() const { return *this ? m_ptr : nullptr; }
    T* operator->() const {
        assert(*this && "dereferenced a destroyed or empty Ref: test it first");
        return m_ptr;
    }
    T& operator*() const { return *operator->(); }
    void Reset() { *this = Ref(); }

    // Same target, alive or not (an engine's destroyed objects still compare equal to each other).
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return !*this; }

    T* GetUnchecked() const { return m_ptr; }
    const std::shared_ptr<LifeBlock>& LifeUnchecked() const { return m_life; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeBlock> m_life;
};

enum ComponentHooks : uint8_t {
    kHookUpdate = 1 << 0,
    kHookLateUpdate = 1 << 1,
    kHookFixedUpdate = 1 << 2,
};

template <class T>
constexpr uint8_t HooksOf() {
    uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) h |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) h |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) h |= kHookFixedUpdate;
    return h;
}

class Component : public Object {
public:
    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_activeAndEnabled; }

    template <class T>
    T* GetComponent() const;

    // Starts `routine` on this component and runs it to its first wait. Answers an empty handle (and
    // logs) when the object is inactive, as a routine could never be resumed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend class Runtime;
    friend void DestroyImmediate(Component* component);
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_activeAndEnabled = false;
    bool m_awoken = false;
    bool m_started = false;
    bool m_destroying = false;
    uint8_t m_hooks = 0;
    int32_t m_updateSlot = -1, m_lateSlot = -1, m_fixedSlot = -1, m_startSlot = -1;
    int32_t m_routineCount = 0;
};

// A Transform's world position, rotation and scale, from one walk up its parents: the one place the
// parent chain is composed (Transform's accessors, rendering and physics all read it here).
struct WorldPose {
    Vector3 position{};
    Quaternion rotation{};
    Vector3 scale{1, 1, 1};

    static WorldPose Of(const Transform& t);
    // A point in the Transform's local space, in world space.
    Vector3 Apply(Vector3 local) const { return position + rotation * Vector3::Scale(scale, local); }
};

// Position, rotation and scale relative to the parent object.
class Transform final : public Component {
public:
    Vector3 localPosition{};
    Quaternion localRotation{};
    Vector3 localScale{1, 1, 1};

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const;
    // Moves this object under `parent` (none: to the scene root). Keeps the world position when
    // `worldPositionStays`. Refuses (and asserts) to parent an object under itself or a descendant.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by a path of child names separated by '/'; none when absent.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
};

inline WorldPose WorldPose::Of(const Transform& t) {
    WorldPose a{t.localPosition, t.localRotation, t.localScale};
    for (Transform* p = t.parent(); p; p = p->parent()) {
        a.position = p->localPosition + p->localRotation * Vector3::Scale(p->localScale, a.position);
        a.rotation = p->localRotation * a.rotation;
        a.scale = Vector3::Scale(p->localScale, a.scale);
    }
    return a;
}

class GameObject final : public Object {
public:
    std::string name;
    int layer = 0;
    std::string tag;

    ~GameObject() override;

    // Creates an active object under `parent` (none: a root of the current scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    Transform& transform() { return *m_transform; }
    const Transform& transform() const { return *m_transform; }
    Scene& scene() const { return *m_scene; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c), HooksOf<T>());
        return raw;
    }
    // For the template loader, which knows the type only at run time.
    Component* AttachComponent(std::unique_ptr<Component> component, uint8_t hooks);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroying)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    GameObject* parentObject() const { return m_parent; }

    // The object tree below this one as indented text, for debugging.
    std::string DumpTree() const;

private:
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend class TemplateLoader;
    friend void DestroyImmediate(GameObject* object);
    friend void DestroyImmediate(Component* component);
    GameObject(std::string name, Scene& scene);

    void UpdateActiveInHierarchy(bool parentActive);
    void Awaken();  // Awake/OnEnable for the tree, once it is fully built
    void SetConstructing(bool constructing);
    void RefreshComponentState(Component& c);
    void DestroyNow();  // OnDestroy tree, then free
    std::unique_ptr<GameObject> DetachChild(GameObject* child);

    Scene* m_scene;
    GameObject* m_parent = nullptr;
    Transform* m_transform = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_constructing = false;
    bool m_destroying = false;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
};

// Destroys at the end of the frame, or after `delay` seconds of game time.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : m_children)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : m_children) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
