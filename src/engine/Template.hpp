// Templates: JSON descriptions of object trees, and the registry of component types they name.
//
// A template file describes one object:
//   { "name": "Stage", "active": true, "layer": 0, "tag": "",
//     "position": [0, 0, 0], "rotation": [0, 0, 90], "scale": [1, 1, 1],
//     "components": [ { "type": "StageController_Drop", "m_dropSpeed": 4.5, "m_hand": "Hand" } ],
//     "children": [ { "name": "Hand" }, { "template": "templates/other.json", "name": "Other" } ] }
// A scene file is { "objects": [ <object>, ... ] }; each object becomes a root of the scene.
//
// Rules:
// - Components register their type name and fields once (RegisterComponent, usually from a static
//   initialiser in the component's .cpp). Unknown types or fields are content errors: loading fails
//   with a message naming the file, the object path and the key.
// - A reference field (Ref<GameObject>, Ref<Transform>, Ref<SomeComponent>, or a vector of them) is
//   written as a path of child names from the template's root ("" is the root itself; in a scene file
//   the first name is the root object's). "path#Type" picks the component registered as Type.
//   References are resolved after the whole tree is built; an unresolvable path is an error.
// - Enumerations are written as numbers, or as member names where the enumeration declares them
//   (VDD_ENUM_NAMES).
// - A number beyond its field's range (a whole-number field given 1e55) is a content error, never cast.
// - Validate builds a template without waking it, so a caller can refuse content before using it.
// - Awake and OnEnable run only once the whole tree is built and its fields are set.
// - Parsed files are cached by path; Instantiate builds a fresh tree every time.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

class Scene;

// Member names of an enumeration for templates. Specialise through VDD_ENUM_NAMES.
template <class E>
struct EnumNames {
    static const std::vector<std::pair<std::string_view, E>>* Get() { return nullptr; }
};

#define VDD_ENUM_NAMES(E, ...)                                                            \
    template <>                                                                           \
    struct engine::EnumNames<E> {                                                         \
        static const std::vector<std::pair<std::string_view, E>>* Get() {                 \
            static const std::vector<std::pair<std::string_view, E>> names = __VA_ARGS__; \
            return &names;                                                                \
        }                                                                                 \
    }

template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    if (auto* names = EnumNames<E>::Get())
        for (auto& [n, v] : *names)
            if (n == name) return v;
    return std::nullopt;
}
template <class E>
std::string EnumName(E value) {
    if (auto* names = EnumNames<E>::Get())
        for (auto& [n, v] : *names)
            if (v == value) return std::string(n);
    return std::to_string(static_cast<long long>(value));
}

// Resolves reference paths once a tree is built.
class ReferenceResolver {
public:
    // `base` is the object paths start from; none means the scene (first name is a root's).
    ReferenceResolver(GameObject* base, Scene* scene) : m_base(base), m_scene(scene) {}
    GameObject* FindObject(std::string_view path) const;
    // "path#Type" or "path": the component of the named type, else the first one that is a T.
    Component* FindComponent(std::string_view reference,
                             const std::function<bool(Component*)>& isWanted) const;

private:
    GameObject* m_base;
    Scene* m_scene;
};

struct LoadContext {
    std::string file;
    std::string objectPath;
    std::vector<std::string> errors;
    std::vector<std::function<void(const ReferenceResolver&)>> pendingRefs;
    void Error(const std::string& message);
};

using FieldSetter = std::function<void(Component&, const nlohmann::json&, LoadContext&)>;

struct ComponentType {
    std::string name;
    std::function<Component*(GameObject&)> add;
    std::function<bool(const Component&)> isA;
    std::map<std::string, FieldSetter, std::less<>> fields;
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
// A list of whole numbers or enumerations: read item by item, each range-checked.
template <class T>
struct IsNumberList : std::false_type {};
template <class U>
struct IsNumberList<std::vector<U>>
    : std::bool_constant<(std::is_integral_v<U> && !std::is_same_v<U, bool>) || std::is_enum_v<U>> {};
template <class T>
struct IsRefVector : std::false_type {};
template <class U>
struct IsRefVector<std::vector<Ref<U>>> : std::true_type {
    using Target = U;
};

bool IsComponentOfRegisteredType(const Component& c, std::string_view typeName);

template <class U>
bool ResolveOne(const ReferenceResolver& r, const std::string& path, Ref<U>& out) {
    if constexpr (std::is_same_v<U, GameObject>) {
        GameObject* o = r.FindObject(path);
        out = o;
        return o != nullptr;
    } else {
        Component* c = r.FindComponent(path, [](Component* x) { return dynamic_cast<U*>(x) != nullptr; });
        U* typed = c ? dynamic_cast<U*>(c) : nullptr;
        out = typed;
        return typed != nullptr;
    }
}

// A whole number of type I from a JSON number. A float has its fraction dropped, as a cast would; a
// value beyond I's range is refused with std::out_of_range rather than cast (which is undefined).
template <class I>
I ReadInteger(const nlohmann::json& j) {
    using Limits = std::numeric_limits<I>;
    auto refuse = [&]() -> I {
        throw std::out_of_range("the number " + j.dump() + " does not fit the field");
    };
    if (j.is_number_unsigned()) {
        const auto v = j.get<unsigned long long>();
        return v > static_cast<unsigned long long>(Limits::max()) ? refuse() : static_cast<I>(v);
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if constexpr (std::is_unsigned_v<I>) {
            if (v < 0 || static_cast<unsigned long long>(v) > static_cast<unsigned long long>(Limits::max()))
                return refuse();
        } else if (v < static_cast<long long>(Limits::min()) || v > static_cast<long long>(Limits::max())) {
            return refuse();
        }
        return static_cast<I>(v);
    }
    if (j.is_number_float()) {
        // Exclusive bounds that are exact in a double: 2^digits above, and below -2^digits or -1.
        const double v = j.get<double>(), top = std::ldexp(1.0, Limits::digits);
        const double bottom = std::is_signed_v<I> ? -top - 1.0 : -1.0;
        return v > bottom && v < top ? static_cast<I>(v) : refuse();
    }
    return j.get<I>();  // not a number: the library's own type error
}

template <class M>
void ReadValue(const nlohmann::json& j, M& out) {
    if constexpr (std::is_enum_v<M>) {
        if (j.is_string()) {
            auto v = EnumFromName<M>(j.get<std::string>());
            if (!v) throw std::invalid_argument("unknown member name '" + j.get<std::string>() + "'");
            out = *v;
        } else {
            out = static_cast<M>(ReadInteger<long long>(j));
        }
    } else if constexpr (std::is_integral_v<M> && !std::is_same_v<M, bool>) {
        out = ReadInteger<M>(j);
    } else if constexpr (IsNumberList<M>::value) {
        if (!j.is_array()) throw std::invalid_argument("a list is written as [ ... ]");
        M list;
        list.reserve(j.size());
        for (const auto& item : j) ReadValue(item, list.emplace_back());
        out = std::move(list);
    } else {
        j.get_to(out);
    }
}
}  // namespace detail

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : m_type(type) {}

    template <class M>
    ComponentTypeBuilder& Field(const std::string& key, M T::*member) {
        m_type.fields[key] = [member, key](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            T& self = static_cast<T&>(c);
            if constexpr (detail::IsRef<M>::value) {
                if (j.is_null()) return;
                if (!j.is_string()) return ctx.Error("field '" + key + "' must be a path text");
                const std::string path = j.get<std::string>();
                Ref<T> owner(&self);
                ctx.pendingRefs.push_back([owner, member, path, key, &ctx](const ReferenceResolver& r) {
                    if (!owner) return;
                    if (!detail::ResolveOne(r, path, (*owner).*member))
                        ctx.Error("field '" + key + "': nothing suitable at '" + path + "'");
                });
            } else if constexpr (detail::IsRefVector<M>::value) {
                if (!j.is_array()) return ctx.Error("field '" + key + "' must be an array of paths");
                std::vector<std::string> paths;
                for (auto& e : j) {
                    if (!e.is_string()) return ctx.Error("field '" + key + "' must be an array of paths");
                    paths.push_back(e.get<std::string>());
                }
                Ref<T> owner(&self);
                ctx.pendingRefs.push_back([owner, member, paths, key, &ctx](const ReferenceResolver& r) {
                    if (!owner) return;
                    auto& list = (*owner).*member;
                    list.clear();
                    for (auto& p : paths) {
                        typename M::value_type ref;
                        if (!detail::ResolveOne(r, p, ref))
                            ctx.Error(fmt::format("field '{}': nothing suitable at '{}'", key, p));
                        list.push_back(ref);
                    }
                });
            } else {
                try {
                    detail::ReadValue(j, self.*member);
                } catch (const std::exception& e) {
                    ctx.Error("field '" + key + "': " + e.what());
                }
            }
        };
        return *this;
    }

    // A field read by a custom function.
    ComponentTypeBuilder& Custom(const std::string& key,
                                 std::function<void(T&, const nlohmann::json&, LoadContext&)> fn) {
        m_type.fields[key] = [fn](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            fn(static_cast<T&>(c), j, ctx);
        };
        return *this;
    }

private:
    ComponentType& m_type;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Get();
    const ComponentType* Find(std::string_view name) const;
    ComponentType& Add(std::string name);
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> m_types;
};

template <class T>
bool RegisterComponent(const std::string& name,
                       const std::function<void(ComponentTypeBuilder<T>&)>& fields = {}) {
    ComponentType& type = ComponentRegistry::Get().Add(name);
    type.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
    type.isA = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    ComponentTypeBuilder<T> builder(type);
    if (fields) fields(builder);
    return true;
}

// A parsed object description (see the file format above).
struct ObjectDef {
    std::string name = "GameObject";
    bool active = true;
    int layer = 0;
    std::string tag;
    Vector3 position{};
    Vector3 rotation{};  // Euler degrees
    Vector3 scale{1, 1, 1};
    struct ComponentDef {
        const ComponentType* type = nullptr;
        nlohmann::json fields;  // every key but "type"
    };
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
};

class TemplateLibrary {
public:
    static TemplateLibrary& Get();

    // The parsed template at an asset path (cached), or none with `error` set.
    const ObjectDef* Load(const std::string& path, std::string* error = nullptr);
    // Parses a template from text (not cached).
    static std::optional<ObjectDef> Parse(const nlohmann::json& j, const std::string& file,
                                          std::string* error);

    // Builds a fresh tree under `parent` (none: a scene root). None (and `error`) on a content error;
    // nothing is left behind then.
    GameObject* Instantiate(const std::string& path, Transform* parent = nullptr,
                            std::string* error = nullptr);
    GameObject* Instantiate(const ObjectDef& def, Transform* parent, const std::string& file,
                            std::string* error = nullptr);

    // Loads the template and builds it once without waking it (no hook runs, nothing is left
    // behind), so every field value and reference is checked as Instantiate would; `inspect` may look
    // at the built root and answer what is wrong with it ("" when nothing). False (and `error`) on a
    // content error.
    bool Validate(const std::string& path, std::string* error = nullptr,
                  const std::function<std::string(GameObject& root)>& inspect = {});
    // The same for a parsed description; `file` names it in error texts.
    static bool Validate(const ObjectDef& def, const std::string& file, std::string* error = nullptr,
                         const std::function<std::string(GameObject& root)>& inspect = {});

    // Loads a scene file's objects as roots of `scene`; false (and `error`) on a content error.
    bool LoadScene(const std::string& path, Scene& scene, std::string* error = nullptr);

    void ClearCache() { m_cache.clear(); }

private:
    std::map<std::string, std::unique_ptr<ObjectDef>, std::less<>> m_cache;
};

}  // namespace engine
