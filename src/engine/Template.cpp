/*
 * Turns JSON object descriptions into live GameObject trees in separate stages. ParseObject checks
 * the structure and fills an ObjectDef, folding in any included template; TemplateLoader::Create
 * then builds objects and components and runs the field setters. Setters for reference fields
 * queue work in the LoadContext, and that queue runs against a ReferenceResolver once the tree
 * stands. Errors gathered along the way decide the end: the tree is either woken or discarded
 * whole. Parsing depends on the component registry, so a type has to be registered before a file
 * naming it is parsed.
 */
#include "engine/Template.hpp"

#include <spdlog/spdlog.h>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"

namespace engine {

using nlohmann::json;

// Collects the message instead of stopping, so one build can report several bad fields. Callers
// look at the list after the queued references have run, log each entry and hand back the first.
void LoadContext::Error(const std::string& message) {
    errors.push_back(file + ": " + (objectPath.empty() ? std::string("<root>") : objectPath) + ": " +
                     message);
}

// ---- registry ----

ComponentRegistry& ComponentRegistry::Get() {
    // Built on the first call, so static initialisers in other source files can register
    // components whatever order they run in.
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

ComponentType& ComponentRegistry::Add(std::string name) {
    // The key is copied from the name here, before the name is moved into the type below.
    auto& slot = m_types[name];
    assert(!slot && "a component type was registered twice under one name");
    slot = std::make_unique<ComponentType>();
    slot->name = std::move(name);
    return *slot;
}

// The names come out sorted, because the map is ordered by key, not by registration.
std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : m_types) out.push_back(n);
    return out;
}

// An unregistered name matches nothing. Since isA is a dynamic_cast, a component derived from the
// registered class matches too.
bool detail::IsComponentOfRegisteredType(const Component& c, std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Get().Find(typeName);
    return t && t->isA(c);
}

// ---- references ----

GameObject* ReferenceResolver::FindObject(std::string_view path) const {
    // A base object takes precedence over the scene: the path is then looked up from its transform
    // and the scene is not consulted.
    if (m_base) {
        Transform* t = m_base->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    if (!m_scene) return nullptr;
    const size_t slash = path.find('/');
    GameObject* root = m_scene->FindRoot(path.substr(0, slash));
    // For "Stage/Hand/Tip" the slash is at 5, so the root is "Stage" and "Hand/Tip" is searched
    // beneath it. Without a slash the root itself is the answer; this return must come before the
    // next line, where npos + 1 would wrap to 0 and search for the whole path again under the
    // root.
    if (!root || slash == std::string_view::npos) return root;
    Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
}

Component* ReferenceResolver::FindComponent(std::string_view reference,
                                            const std::function<bool(Component*)>& isWanted) const {
    // "Hand#StageController_Drop" splits at 4 into an object path and a type name. With no '#',
    // substr(0, npos) yields the whole reference and the type name stays empty, which switches off
    // the type filter below.
    const size_t hash = reference.find('#');
    GameObject* o = FindObject(reference.substr(0, hash));
    if (!o) return nullptr;
    const std::string_view typeName =
        hash == std::string_view::npos ? std::string_view{} : reference.substr(hash + 1);
    // The first component to pass both tests wins, so the order of the object's components settles
    // ties.
    for (auto& c : o->components()) {
        if (!typeName.empty() && !detail::IsComponentOfRegisteredType(*c, typeName)) continue;
        if (isWanted(c.get())) return c.get();
    }
    return nullptr;
}

// ---- parsing ----

namespace {

bool ParseObject(const json& j, const std::string& file, const std::string& path, ObjectDef& out,
                 std::string* error, int depth);

// Returns false in every case, so a parser can report and leave in one statement. A null error
// pointer drops the text but still fails.
bool Fail(std::string* error, const std::string& file, const std::string& path, const std::string& what) {
    if (error) *error = file + ": " + (path.empty() ? std::string("<root>") : path) + ": " + what;
    return false;
}

// A missing key counts as success and leaves the output untouched, which lets a default or an
// included template's value stand. Exceptions from ReadValue become an ordinary failure here.
template <class V>
bool ReadOptional(const json& j, const char* key, V& out, std::string* error, const std::string& file,
                  const std::string& path) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    try {
        detail::ReadValue(*it, out);
        return true;
    } catch (const std::exception& e) {
        return Fail(error, file, path, std::string("'") + key + "': " + e.what());
    }
}

// Fills the given definition in place, and may leave it half filled on failure, so callers drop it
// then.
bool ParseObject(const json& j, const std::string& file, const std::string& path, ObjectDef& out,
                 std::string* error, int depth) {
    // Depth grows per template inclusion, not per level of children. The outermost description is
    // at 0, so 32 nested inclusions pass and the 33rd is refused, which ends a cycle even when it
    // runs through a child.
    if (depth > 32) return Fail(error, file, path, "templates nest too deeply (a template includes itself?)");
    if (!j.is_object()) return Fail(error, file, path, "an object description must be a JSON object");

    // The included template is parsed into the same output before this object's own keys are read,
    // so those keys override it. Moving this block further down would reverse that.
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) return Fail(error, file, path, "'template' must be an asset path");
        auto text = Assets::ReadText(it->get<std::string>());
        if (!text) return Fail(error, file, path, "cannot read template '" + it->get<std::string>() + "'");
        // The last two arguments turn exceptions off and allow comments in the JSON; bad text
        // yields a discarded value, tested next.
        json inner = json::parse(*text, nullptr, false, true);
        if (inner.is_discarded()) return Fail(error, it->get<std::string>(), "", "not valid JSON");
        if (!ParseObject(inner, it->get<std::string>(), "", out, error, depth + 1)) return false;
    }

    static const std::vector<std::string> known = {"template",   "name",     "active",   "layer",
                                                   "tag",        "position", "rotation", "scale",
                                                   "components", "children"};
    for (auto& [key, value] : j.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            return Fail(error, file, path, "unknown key '" + key + "'");

    if (!ReadOptional(j, "name", out.name, error, file, path)) return false;
    // The name has to be read first because later messages are built from it: under "Stage", a
    // child "Hand" reports as "Stage/Hand". It may also come from the included template or the
    // default.
    const std::string here = path.empty() ? out.name : path + "/" + out.name;
    if (!ReadOptional(j, "active", out.active, error, file, here)) return false;
    if (!ReadOptional(j, "layer", out.layer, error, file, here)) return false;
    if (!ReadOptional(j, "tag", out.tag, error, file, here)) return false;
    if (!ReadOptional(j, "position", out.position, error, file, here)) return false;
    if (!ReadOptional(j, "rotation", out.rotation, error, file, here)) return false;
    if (!ReadOptional(j, "scale", out.scale, error, file, here)) return false;

    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) return Fail(error, file, here, "'components' must be an array");
        for (auto& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return Fail(error, file, here, "every component needs a \"type\"");
            const std::string typeName = c["type"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            if (!type) return Fail(error, file, here, "unknown component type '" + typeName + "'");
            // The fields start as an empty object, not null, because the update below rejects a
            // null argument when a component lists no fields.
            ObjectDef::ComponentDef def{type, json::object()};
            for (auto& [key, value] : c.items()) {
                if (key == "type") continue;
                // Just the key is checked here. The value is checked when the field's setter runs,
                // during Create.
                if (!type->fields.count(key))
                    return Fail(error, file, here, fmt::format("{} has no field '{}'", typeName, key));
                def.fields[key] = value;
            }
            // A component named again (from an included template) takes the new field values.
            bool merged = false;
            // If the template gives m_dropSpeed 4.5 and m_hand "Hand" and the including object
            // gives m_dropSpeed 6, the result is 6 and "Hand". Matching is by type, so two entries
            // of one type in the same array also merge into one component. A nested value is
            // replaced whole.
            for (auto& existing : out.components)
                if (existing.type == type) {
                    existing.fields.update(def.fields);
                    merged = true;
                    break;
                }
            if (!merged) out.components.push_back(std::move(def));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) return Fail(error, file, here, "'children' must be an array");
        for (auto& c : *it) {
            ObjectDef child;
            if (!ParseObject(c, file, here, child, error, depth)) return false;
            // Children are appended after those from the included template and are not matched by
            // name, so repeating a name adds a second child.
            out.children.push_back(std::move(child));
        }
    }
    return true;
}

}  // namespace

std::optional<ObjectDef> TemplateLibrary::Parse(const json& j, const std::string& file, std::string* error) {
    ObjectDef def;
    if (!ParseObject(j, file, "", def, error, 0)) return std::nullopt;
    return def;
}

TemplateLibrary& TemplateLibrary::Get() {
    static TemplateLibrary library;
    return library;
}

// The cache owns the result, so the pointer is good until ClearCache. Included templates are
// already folded into it, and a later change to their files is not seen until then.
const ObjectDef* TemplateLibrary::Load(const std::string& path, std::string* error) {
    if (auto it = m_cache.find(path); it != m_cache.end()) return it->second.get();
    auto text = Assets::ReadText(path);
    if (!text) {
        if (error) *error = "cannot read template '" + path + "'";
        return nullptr;
    }
    json j = json::parse(*text, nullptr, false, true);
    if (j.is_discarded()) {
        if (error) *error = path + ": not valid JSON";
        return nullptr;
    }
    auto def = Parse(j, path, error);
    if (!def) return nullptr;
    // The slot is made after parsing has succeeded. An empty slot left by a failure would make
    // later calls return null without an error text; as it is, a failed path is read again next
    // time.
    auto& slot = m_cache[path];
    slot = std::make_unique<ObjectDef>(std::move(*def));
    return slot.get();
}

// Holds the build stages that work directly on GameObject's construction and activity state.
// Create comes first, then the caller resolves references, then the tree goes to Finish, to
// Unfreeze followed by Wake, or to Discard.
class TemplateLoader {
public:
    // Creates the tree with every object held in construction, so no hook runs yet.
    static GameObject* Create(const ObjectDef& def, Transform* parent, LoadContext& ctx,
                              const std::string& path) {
        GameObject* go = GameObject::Create(def.name, parent);
        go->m_constructing = true;
        go->layer = def.layer;
        go->tag = def.tag;
        go->m_activeSelf = def.active;
        // Parents are created before their children, so the parent's flag is already settled. An
        // active child under an inactive parent gets m_activeSelf true and m_activeInHierarchy
        // false.
        go->m_activeInHierarchy = def.active && (!go->m_parent || go->m_parent->m_activeInHierarchy);
        go->transform().localPosition = def.position;
        go->transform().localRotation = Quaternion::Euler(def.rotation);
        go->transform().localScale = def.scale;
        for (auto& cdef : def.components) {
            Component* c = cdef.type->add(*go);
            // Set before the setters run, so that their errors name this object.
            ctx.objectPath = path;
            // Fields are visited in key order, not file order, since the JSON object is a sorted
            // map. A setter therefore can't count on a field written earlier in the file being set
            // already.
            for (auto& [key, value] : cdef.fields.items()) {
                auto it = cdef.type->fields.find(key);
                if (it != cdef.type->fields.end()) it->second(*c, value, ctx);
            }
        }
        for (auto& child : def.children) Create(child, &go->transform(), ctx, path + "/" + child.name);
        return go;
    }
    static void Finish(GameObject* root) {
        root->SetConstructing(false);
        if (root->m_activeInHierarchy) root->Awaken();
    }
    static void Unfreeze(GameObject* root) { root->SetConstructing(false); }
    static void Wake(GameObject* root) {
        if (root->m_activeInHierarchy) root->Awaken();
    }
    // Throws away a tree that never woke: no hook has run, none will.
    static void Discard(GameObject* root) {
        root->SetConstructing(false);
        root->m_destroying = true;
        DestroyImmediate(root);
    }
};

GameObject* TemplateLibrary::Instantiate(const std::string& path, Transform* parent, std::string* error) {
    std::string err;
    // A local string receives the error so that it can be logged even when the caller passed no
    // error pointer.
    const ObjectDef* def = Load(path, &err);
    if (!def) {
        spdlog::error("template: {}", err);
        if (error) *error = err;
        return nullptr;
    }
    return Instantiate(*def, parent, path, error);
}

GameObject* TemplateLibrary::Instantiate(const ObjectDef& def, Transform* parent, const std::string& file,
                                         std::string* error) {
    LoadContext ctx;
    ctx.file = file;
    GameObject* root = TemplateLoader::Create(def, parent, ctx, def.name);
    // Reference paths start at the new root, even when the tree is built under a parent.
    ReferenceResolver resolver(root, nullptr);
    // Runs before the error check because an unresolved reference adds to the same list. The
    // queued functions hold a reference to ctx, so it must outlive this loop.
    for (auto& fn : ctx.pendingRefs) fn(resolver);
    if (!ctx.errors.empty()) {
        for (auto& e : ctx.errors) spdlog::error("template: {}", e);
        if (error) *error = ctx.errors.front();
        TemplateLoader::Discard(root);
        return nullptr;
    }
    TemplateLoader::Finish(root);
    return root;
}

bool TemplateLibrary::Validate(const std::string& path, std::string* error,
                               const std::function<std::string(GameObject& root)>& inspect) {
    std::string err;
    const ObjectDef* def = Load(path, &err);
    if (!def) {
        if (error) *error = err;
        return false;
    }
    return Validate(*def, path, error, inspect);
}

// Goes through the same building and resolving as Instantiate, but discards the tree on success as
// well and logs nothing itself.
bool TemplateLibrary::Validate(const ObjectDef& def, const std::string& file, std::string* error,
                               const std::function<std::string(GameObject& root)>& inspect) {
    LoadContext ctx;
    ctx.file = file;
    GameObject* root = TemplateLoader::Create(def, nullptr, ctx, def.name);
    ReferenceResolver resolver(root, nullptr);
    for (auto& fn : ctx.pendingRefs) fn(resolver);
    std::string wrong = ctx.errors.empty() ? std::string() : ctx.errors.front();
    // The inspector runs on a tree whose fields and references all succeeded, so it need not allow
    // for a half-set one.
    if (wrong.empty() && inspect) {
        wrong = inspect(*root);
        if (!wrong.empty()) wrong = file + ": " + wrong;
    }
    TemplateLoader::Discard(root);
    if (wrong.empty()) return true;
    if (error) *error = wrong;
    return false;
}

bool TemplateLibrary::LoadScene(const std::string& path, Scene& scene, std::string* error) {
    auto fail = [&](const std::string& what) {
        spdlog::error("scene: {}", what);
        if (error) *error = what;
        return false;
    };
    auto text = Assets::ReadText(path);
    if (!text) return fail("cannot read scene '" + path + "'");
    json j = json::parse(*text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        return fail(path + ": a scene is {\"objects\": [...]}");
    // Every object is parsed before any is built, so a malformed entry fails the load with nothing
    // to undo.
    std::vector<ObjectDef> defs;
    for (auto& o : j["objects"]) {
        std::string err;
        auto def = Parse(o, path, &err);
        if (!def) return fail(err);
        defs.push_back(std::move(*def));
    }
    LoadContext ctx;
    ctx.file = path;
    std::vector<GameObject*> roots;
    roots.reserve(defs.size());
    for (auto& def : defs) roots.push_back(TemplateLoader::Create(def, nullptr, ctx, def.name));
    // With no base, the first name of a path picks a root, so objects can refer to each other
    // across roots. That is why all roots are created before any reference is resolved.
    ReferenceResolver resolver(nullptr, &scene);
    for (auto& fn : ctx.pendingRefs) fn(resolver);
    if (!ctx.errors.empty()) {
        for (auto& e : ctx.errors) spdlog::error("scene: {}", e);
        if (error) *error = ctx.errors.front();
        for (auto* r : roots) TemplateLoader::Discard(r);
        return false;
    }
    // Two passes, so that hooks run by waking the first root don't meet later roots still held in
    // construction.
    for (auto* r : roots) TemplateLoader::Unfreeze(r);
    for (auto* r : roots) TemplateLoader::Wake(r);
    return true;
}

}  // namespace engine
