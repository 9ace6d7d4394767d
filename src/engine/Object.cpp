/*
 * Keeps the object tree, the world and local poses and the component hooks consistent while game
 * code changes them. Parents own their children and the scene owns the roots, so reparenting and
 * destruction both start by taking the owning pointer out of one list. Changes to active or
 * enabled flags end in RefreshComponentState, which compares the wanted state with the recorded
 * one and runs the hooks for the difference. Hooks can destroy the very object being worked on, so
 * several methods hold a copy of its life block and stop once it reads dead.
 */
#include "engine/Object.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <typeinfo>

#include "engine/Runtime.hpp"

namespace engine {

namespace {
int32_t g_nextInstanceId = 1;
}

// The life block is shared with each Ref, so it outlives the object and can still be asked whether
// the target exists.
Object::Object() : m_instanceId(g_nextInstanceId++), m_life(std::make_shared<LifeBlock>()) {}
// Runs after the derived destructor, so a Ref to a GameObject still tests true while that object's
// children and components are being freed.
Object::~Object() {
    m_life->alive = false;
}

// ---- Component ----

Transform& Component::transform() const {
    return m_gameObject->transform();
}
const std::string& Component::name() const {
    return m_gameObject->name;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // On an inactive object only the flag changes here; the hooks wait until the object becomes
    // active.
    m_gameObject->RefreshComponentState(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!m_gameObject->activeInHierarchy() || m_destroying) {
        spdlog::error("a routine cannot start on '{}': the object is inactive", m_gameObject->name);
        return {};
    }
    // Passing this as the owner is what lets StopAllFor find the routine again when the component
    // is destroyed or its object goes inactive.
    return Runtime::Current().routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() {
    Runtime::Current().routines().StopAllFor(this);
}

// ---- Transform ----

namespace {
// An axis with zero scale has no inverse, so it yields 0 instead of infinity: (6, 4, 5) by (2, 0,
// 5) gives (3, 0, 1).
Vector3 SafeDiv(Vector3 v, Vector3 s) {
    auto d = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Vector3 Transform::position() const {
    return WorldPose::Of(*this).position;
}
Quaternion Transform::rotation() const {
    return WorldPose::Of(*this).rotation;
}
Vector3 Transform::lossyScale() const {
    return WorldPose::Of(*this).scale;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    // With an unrotated parent at (10, 0, 0) and scale 2, world (16, 0, 0) is stored as local (3,
    // 0, 0).
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse must stand on the left;
    // quaternion products do not commute.
    localRotation = p ? p->rotation().Inverse() * world : world;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return WorldPose::Of(*this).Apply(local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const WorldPose a = WorldPose::Of(*this);
    // Undoes WorldPose::Apply in reverse order: offset first, then rotation, then scale.
    return SafeDiv(a.rotation.Inverse() * (world - a.position), a.scale);
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().m_parent;
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = gameObject();
    GameObject* target = newParent ? &newParent->gameObject() : nullptr;
    if (target == self.m_parent) return;
    // The walk starts at the target itself, so it catches parenting to self as well as to a
    // descendant. Either would form a cycle and make every later walk up the parents endless.
    for (GameObject* o = target; o; o = o->m_parent) {
        if (o == &self) {
            assert(false && "SetParent would put an object under itself");
            spdlog::error("SetParent refused: '{}' cannot go under its own descendant", self.name);
            return;
        }
    }
    // The world pose must be read before relinking, because it is computed through m_parent. When
    // it is not to be kept, the local values stay as they are and the object moves with its new
    // parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    std::unique_ptr<GameObject> owned =
        self.m_parent ? self.m_parent->DetachChild(&self) : self.m_scene->DetachRoot(&self);
    if (target) {
        target->m_children.push_back(std::move(owned));
        self.m_parent = target;
    } else {
        self.m_parent = nullptr;
        self.m_scene->AddRoot(std::move(owned));
    }
    if (worldPositionStays) {
        Transform* p = parent();
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 6 under a parent scale of 2 becomes a local 3.
        localScale = p ? SafeDiv(worldScale, p->lossyScale()) : worldScale;
    }
    // Comes last so that hooks run by the change see the new parent and the final pose. A root
    // counts as having an active parent.
    self.UpdateActiveInHierarchy(target ? target->m_activeInHierarchy : true);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().m_children.size());
}

Transform* Transform::GetChild(int index) const {
    auto& c = gameObject().m_children;
    if (index < 0 || static_cast<size_t>(index) >= c.size()) return nullptr;
    return &c[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // With no slash left, the rest becomes empty and the loop ends after this part.
        // "Arm//Hand/.." visits Arm, skips the empty part, visits Hand and ends at Arm; an empty
        // path answers this Transform.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = cur->parent();
        } else {
            // Among children with the same name, the first in sibling order wins.
            for (auto& child : cur->gameObject().m_children)
                if (child->name == part) {
                    next = &child->transform();
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    GameObject& self = gameObject();
    const auto& list = self.m_parent ? self.m_parent->m_children : self.m_scene->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &self) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = gameObject();
    auto& list = self.m_parent ? self.m_parent->m_children : self.m_scene->m_roots;
    const int from = GetSiblingIndex();
    if (from < 0) return;
    // The list cannot be empty here, since this object was found in it, so the upper bound is at
    // least 0.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto owned = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    // The index counts places after the removal: moving A to 2 in A, B, C, D leaves B, C, D and
    // then gives B, C, A, D.
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
    GameObject& self = gameObject();
    const auto& list = self.m_parent ? self.m_parent->m_children : self.m_scene->roots();
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

// ---- GameObject ----

GameObject::GameObject(std::string n, Scene& scene) : name(std::move(n)), m_scene(&scene) {
    auto t = std::unique_ptr<Transform>(new Transform());
    // A borrowed pointer that stays valid as m_components grows, since the vector moves only the
    // owning pointers.
    m_transform = t.get();
    t->m_gameObject = this;
    m_components.push_back(std::move(t));
    ++m_scene->m_objectCount;
}

GameObject::~GameObject() {
    // Children go first so that their components never see a half-destroyed parent.
    m_children.clear();
    for (auto& c : m_components) {
        // No hooks run here; this only removes the scene's pointers to the component before its
        // memory goes.
        if (c->m_activeAndEnabled) m_scene->Unregister(*c);
        m_scene->ForgetStart(*c);
    }
    m_components.clear();
    --m_scene->m_objectCount;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene& scene = parent ? parent->gameObject().scene() : Runtime::Current().scene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* raw = owned.get();
    if (parent) {
        raw->m_parent = &parent->gameObject();
        // Copied directly because a new object has only its Transform, so there are no hooks to
        // run yet.
        raw->m_activeInHierarchy = raw->m_parent->m_activeInHierarchy;
        raw->m_parent->m_children.push_back(std::move(owned));
    } else {
        scene.AddRoot(std::move(owned));
    }
    return raw;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, uint8_t hooks) {
    Component* raw = component.get();
    raw->m_gameObject = this;
    raw->m_hooks = hooks;
    m_components.push_back(std::move(component));
    // On an active object, Awake and OnEnable run inside this call, after m_gameObject is set so
    // they can use it. During construction they wait for Awaken.
    if (!m_constructing) RefreshComponentState(*raw);
    return raw;
}

// Safe to call repeatedly: it does nothing when the state already matches. A disabled component on
// an active object still gets Awake, but not OnEnable.
void GameObject::RefreshComponentState(Component& c) {
    if (m_constructing) return;
    auto life = c.Life();
    const bool objectActive = m_activeInHierarchy && !m_destroying;
    if (objectActive && !c.m_awoken && !c.m_destroying) {
        c.m_awoken = true;
        c.Awake();
        if (!life->alive) return;
    }
    // Worked out after Awake, which may itself have disabled the component or deactivated the
    // object.
    const bool should = m_activeInHierarchy && !m_destroying && c.m_enabled && !c.m_destroying && c.m_awoken;
    if (should == c.m_activeAndEnabled) return;
    // Recorded before the hook runs, so a nested refresh from inside it does not run the same hook
    // twice.
    c.m_activeAndEnabled = should;
    if (should) {
        m_scene->Register(c);
        if (!c.m_started) m_scene->NeedsStart(c);
        c.OnEnable();
    } else {
        m_scene->Unregister(c);
        c.OnDisable();
    }
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    UpdateActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    auto life = Life();
    if (now != m_activeInHierarchy) {
        m_activeInHierarchy = now;
        // Components by index: a hook may add components to this object.
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component& c = *m_components[i];
            // Routines end when the object goes inactive, and before OnDisable; SetEnabled has no
            // such step.
            if (!now && c.m_routineCount > 0) Runtime::Current().routines().StopAllFor(&c);
            RefreshComponentState(c);
            if (!life->alive) return;
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        // Reads the member instead of now, since a hook may have switched this object again. A
        // child that is off by itself stays off and runs no hooks.
        m_children[i]->UpdateActiveInHierarchy(m_activeInHierarchy);
        if (!life->alive) return;
    }
}

void GameObject::SetConstructing(bool constructing) {
    // Clearing the flag wakes nothing by itself; Awaken has to follow.
    m_constructing = constructing;
    for (auto& child : m_children) child->SetConstructing(constructing);
}

void GameObject::Awaken() {
    auto life = Life();
    // A parent's components are woken before those of its children, and each gets Awake and
    // OnEnable before the next gets Awake.
    for (size_t i = 0; i < m_components.size(); ++i) {
        RefreshComponentState(*m_components[i]);
        if (!life->alive) return;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->Awaken();
        if (!life->alive) return;
    }
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            // Taken out before the erase, which would otherwise destroy the child. The child's
            // m_parent is left for the caller to update.
            auto owned = std::move(*it);
            m_children.erase(it);
            return owned;
        }
    return nullptr;
}

void GameObject::DestroyNow() {
    if (m_destroying) return;
    // Set before any hook, so a nested call returns at once and no refresh can enable a component
    // again. Nothing is freed here.
    m_destroying = true;
    // Disable, stop routines and say goodbye, leaves first.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->DestroyNow();
    for (auto& c : m_components) {
        if (c->m_routineCount > 0) Runtime::Current().routines().StopAllFor(c.get());
        if (c->m_activeAndEnabled) {
            c->m_activeAndEnabled = false;
            m_scene->Unregister(*c);
            c->OnDisable();
        }
    }
    // A second pass, so all components of this object are disabled before the first OnDestroy. One
    // that never had Awake gets no OnDestroy.
    for (auto& c : m_components)
        if (c->m_awoken && !c->m_destroying) {
            c->m_destroying = true;
            c->OnDestroy();
        }
}

std::string GameObject::DumpTree() const {
    std::ostringstream out;
    // A std::function because the walk calls itself; each level indents by two spaces.
    std::function<void(const GameObject&, int)> walk = [&](const GameObject& o, int depth) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name
            << (o.m_activeSelf ? "" : " (inactive)");
        for (auto& c : o.m_components)
            if (c.get() != o.m_transform)
                out << " [" << typeid(*c).name() << (c->m_enabled ? "" : " off") << "]";
        out << '\n';
        for (auto& child : o.m_children) walk(*child, depth + 1);
    };
    walk(*this, 0);
    return out.str();
}

// ---- destruction ----

void DestroyImmediate(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    auto life = object->Life();
    object->DestroyNow();
    // A hook may have destroyed this same object through a nested call, which then already
    // detached and freed it.
    if (!life->alive) return;
    GameObject* parent = object->m_parent;
    std::unique_ptr<GameObject> owned =
        parent ? parent->DetachChild(object) : object->scene().DetachRoot(object);
    // By now the object is out of its owner's list, so its destructor runs with the tree already
    // consistent.
    owned.reset();
}

void DestroyImmediate(Component* component) {
    if (!component || !component->IsAlive()) return;
    GameObject& go = component->gameObject();
    if (component == &go.transform()) {
        spdlog::error("a Transform cannot be destroyed; destroy its object instead");
        return;
    }
    auto life = component->Life();
    if (component->m_routineCount > 0) Runtime::Current().routines().StopAllFor(component);
    if (component->m_activeAndEnabled) {
        component->m_activeAndEnabled = false;
        go.m_scene->Unregister(*component);
        component->OnDisable();
    }
    if (!life->alive) return;
    if (component->m_awoken && !component->m_destroying) {
        component->m_destroying = true;
        component->OnDestroy();
    }
    if (!life->alive) return;
    // Drops a pending Start, which would otherwise leave the scene pointing at freed memory.
    go.m_scene->ForgetStart(*component);
    auto& list = go.m_components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == component) {
            // Held until the list has been repaired; the component is freed on leaving this block.
            auto owned = std::move(*it);
            list.erase(it);
            break;
        }
}

void Destroy(GameObject* object, float delay) {
    // The flag tells the schedule which kind of target it holds: false for an object, true for a
    // component.
    if (object && object->IsAlive()) Runtime::Current().ScheduleDestroy(object, false, delay);
}

void Destroy(Component* component, float delay) {
    if (component && component->IsAlive()) Runtime::Current().ScheduleDestroy(component, true, delay);
}

}  // namespace engine
