/*
 * Creates popup objects from templates and tracks which of them are open. Initialize has to run
 * first: it filters m_popupPaths into the dictionary that creation, layer choice and opening by
 * name all look up. The open list is separate state, filled and emptied through AddOpenPopup and
 * RemoveOpenPopup, and it decides what the back key and AllPopupClose act on.
 */
#include "ui/UIPopupManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Assets.hpp"
#include "engine/ui/UITypes.hpp"
#include "stage/Stage.hpp"
#include "ui/UIPopup.hpp"

// Parsing is strict so that a misspelt key throws instead of silently leaving a default in place.
// PopupName is required; the other two fields keep the values already in p when absent.
void from_json(const nlohmann::json& j, UIPopupManager::PopupPath& p) {
    if (!j.is_object()) throw std::invalid_argument("a popup entry is an object with \"PopupName\"");
    for (auto& [key, value] : j.items())
        if (key != "PopupName" && key != "Order" && key != "AddOpenPopupList")
            throw std::invalid_argument("a popup entry has no field '" + key + "'");
    p.PopupName = j.at("PopupName").get<std::string>();
    if (auto it = j.find("Order"); it != j.end()) {
        if (it->is_string()) {
            auto order = engine::EnumFromName<UIPopupManager::Order>(it->get<std::string>());
            if (!order) throw std::invalid_argument("unknown popup order '" + it->get<std::string>() + "'");
            p.Order = *order;
        } else {
            // A number is cast unchecked: 15 becomes an Order without a name, which
            // PopupTransformFor sends to the normal layer.
            p.Order = static_cast<UIPopupManager::Order>(it->get<int32_t>());
        }
    }
    if (auto it = j.find("AddOpenPopupList"); it != j.end()) p.AddOpenPopupList = it->get<bool>();
}

void UIPopupManager::Initialize(const Parameters& parameters) {
    UIRoot<UIPopupManager>::Initialize(parameters);
    // A repeated Initialize starts from an empty dictionary; otherwise every entry accepted
    // earlier would be reported as listed twice.
    m_popupPathDictionary.clear();
    for (size_t i = 0; i < m_popupPaths.size(); ++i) {
        const PopupPath& path = m_popupPaths[i];
        const std::string where = fmt::format("UIPopupManager m_popupPaths[{}] '{}'", i, path.PopupName);
        if (m_popupPathDictionary.count(path.PopupName)) {
            spdlog::error("{}: listed twice; the first entry is kept", where);
            continue;
        }
        if (!UIPopupRegistry::Find(path.PopupName)) {
            spdlog::error("{}: no popup class of that name", where);
            continue;
        }
        const std::string file = kPopupFolder + path.PopupName + ".json";
        // The text is read only to learn that the template exists. Errors inside it surface later,
        // when GeneratePopupObject instantiates it.
        if (!engine::Assets::ReadText(file)) {
            spdlog::error("{}: no template {}", where, file);
            continue;
        }
        m_popupPathDictionary.emplace(path.PopupName, path);
    }
}

void UIPopupManager::Update() {
    if (engine::Runtime::HasCurrent() &&
        engine::Runtime::Current().input().GetKeyDown(engine::KeyCode::Escape))
        OnBackKey();
}

// Walks the list from its newest entry, passing over destroyed objects and ones that are inactive
// themselves or through a parent. The first popup found settles the matter.
bool UIPopupManager::OnBackKey() {
    for (auto it = m_openPopupList.rbegin(); it != m_openPopupList.rend(); ++it) {
        engine::GameObject* object = it->Get();
        if (!object || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components())
            if (auto* popup = dynamic_cast<IUIPopup*>(component.get())) {
                // Leave the loop at once after Close: closing may change m_openPopupList and
                // invalidate the iterator.
                if (popup->EnableBackButton()) popup->Close();
                return true;
            }
    }
    GameManager* gm = GameManager::IsInstance() ? GameManager::Instance() : nullptr;
    Stage* stage = Stage::Instance();
    // Reached only when no listed popup is active, and the options open only while the stage is in
    // play.
    if (gm && gm->GameStep == GameStep::InGame && stage && stage->IsPlay)
        return PopupGateway::Open(kInGameOptionsPopup);
    return false;
}

void UIPopupManager::Clear(const Parameters&) {
    AllPopupClose();
}

const UIPopupManager::PopupPath* UIPopupManager::FindPath(const std::string& popupName) const {
    auto it = m_popupPathDictionary.find(popupName);
    return it == m_popupPathDictionary.end() ? nullptr : &it->second;
}

// Falls back in two steps and so never returns null: an Always popup whose layer is not set goes
// to the normal layer, and if that is missing too, to the manager's own transform.
engine::Transform* UIPopupManager::PopupTransformFor(const PopupPath* path) const {
    engine::Transform* layer = nullptr;
    switch (path ? path->Order : Order::Normal) {
        case Order::PriorityLow:
            layer = m_priorityTransformLow.Get();
            break;
        case Order::PriorityHigh:
            layer = m_priorityTransformHigh.Get();
            break;
        case Order::Always:
            layer = m_alwaysTransform.Get();
            break;
        default:
            break;
    }
    if (!layer) layer = m_normalTransform.Get();
    return layer ? layer : &transform();
}

engine::GameObject* UIPopupManager::GeneratePopupObject(const std::string& popupName) {
    const PopupPath* path = FindPath(popupName);
    if (!path) {
        spdlog::error("UIPopupManager: {} cannot be created: it has no usable catalogue entry", popupName);
        return nullptr;
    }
    const std::string file = kPopupFolder + path->PopupName + ".json";
    std::string error;
    engine::GameObject* object =
        engine::TemplateLibrary::Get().Instantiate(file, PopupTransformFor(path), &error);
    if (!object) {
        spdlog::error("UIPopupManager: {} cannot be created: {}", popupName, error);
        return nullptr;
    }
    // The object takes the class name whatever name its template gave it.
    object->name = popupName;
    return object;
}

// The nullptr_t result lets GeneratePopup return this call directly as its T*. The object is
// destroyed immediately so that an unusable popup does not linger under its layer.
std::nullptr_t UIPopupManager::RejectPopupObject(engine::GameObject* object, const std::string& popupName) {
    spdlog::error("UIPopupManager: {}{}.json has no {} component on its root", kPopupFolder, popupName,
                  popupName);
    engine::DestroyImmediate(object);
    return nullptr;
}

// A popup already listed keeps its place, so adding it again does not move it ahead of later ones
// for the back key.
void UIPopupManager::AddOpenPopup(engine::GameObject* popup) {
    if (!popup) return;
    if (std::find(m_openPopupList.begin(), m_openPopupList.end(), popup) == m_openPopupList.end())
        m_openPopupList.emplace_back(popup);
}

void UIPopupManager::RemoveOpenPopup(engine::GameObject* popup) {
    // Dead entries go too: they would only ever be skipped.
    std::erase_if(m_openPopupList,
                  [popup](const engine::Ref<engine::GameObject>& r) { return !r || r == popup; });
}

void UIPopupManager::AllPopupClose() {
    // Iterates over a copy because hiding a popup may call RemoveOpenPopup, which would alter the
    // list during the loop.
    const std::vector<engine::Ref<engine::GameObject>> open = m_openPopupList;
    for (const auto& object : open) {
        // Hiding an earlier popup may have destroyed this one, so each reference is tested when
        // its turn comes.
        if (!object) continue;
        for (engine::Component* c : object->GetComponents<engine::Component>())
            if (auto* popup = dynamic_cast<IUIPopup*>(c)) {
                popup->SetActive(false);
                break;
            }
    }
    m_openPopupList.clear();
}

int UIPopupManager::OpenPopupCount() const {
    return static_cast<int>(
        std::count_if(m_openPopupList.begin(), m_openPopupList.end(),
                      [](const engine::Ref<engine::GameObject>& r) { return static_cast<bool>(r); }));
}

// Both lookups must succeed before the opener runs, so a registered class without an accepted
// catalogue entry is refused here. The opener's own answer is passed on.
bool UIPopupManager::Open(const std::string& popupName, const Parameters& parameters) {
    const UIPopupRegistry::Opener* opener = UIPopupRegistry::Find(popupName);
    if (!opener || !FindPath(popupName)) return false;
    return (*opener)(parameters);
}

// Initialization order between source files is not fixed, so the UI types are registered first;
// the && guarantees that order.
static const bool kRegistered =
    engine::ui::EnsureTypesRegistered() &&
    engine::RegisterComponent<UIPopupManager>("UIPopupManager", [](auto& t) {
        t.Field("m_normalTransform", &UIPopupManager::m_normalTransform);
        t.Field("m_priorityTransformLow", &UIPopupManager::m_priorityTransformLow);
        t.Field("m_priorityTransformHigh", &UIPopupManager::m_priorityTransformHigh);
        t.Field("m_alwaysTransform", &UIPopupManager::m_alwaysTransform);
        t.Field("m_popupPaths", &UIPopupManager::m_popupPaths);
    });
