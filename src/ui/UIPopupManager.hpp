// The popup manager: the catalogue of popups, their four layers and the list of open popups.
//
// Every popup class has one catalogue entry (m_popupPaths, a scene setting) naming its template
// (ui/popup/<PopupName>.json), its layer and whether showing it registers it as open. Popups are
// created on first use under their layer's transform; the layers stack Normal lowest, then
// PriorityLow, PriorityHigh and Always on top. The open list holds exactly the registered popups
// that were shown and not yet hidden, in showing order, without duplicates; AllPopupClose (and
// Clear, which the game flow calls when a game starts) hides them all, leaving unregistered ones.
//
// Rules:
// - The manager is a screen root that stays on; Clear closes popups but keeps it published.
// - Catalogue errors (a name listed twice, a name with no popup class or no template) are logged with
//   the entry and skip that entry only; the first of two equal names wins.
// - A popup that cannot be created (no entry, a template with an unknown component, field or path, or
//   without the popup's component) is logged with what and where, and is not shown; the game goes on.
// - Initialize installs the opener PopupGateway uses, so the start-up can open popups by class name.
// - Escape (the desktop's back key) closes the topmost open popup that allows it (EnableBackButton);
//   one that does not keeps the key. With no popup open, Escape during a game opens the in-game
//   options. Elsewhere it does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ui/IUIRoot.hpp"
#include "ui/UIPopupRegistry.hpp"

class UIPopupManager : public UIRoot<UIPopupManager> {
public:
    static constexpr const char* kInGameOptionsPopup = "UIPopup_Option_Ingame";
    // Any value other than 10, 20 or 99 counts as Normal.
    enum class Order : int32_t { Normal = 0, PriorityLow = 10, PriorityHigh = 20, Always = 99 };

    struct PopupPath {
        std::string PopupName;  // the popup's class name; also the name of its template
        UIPopupManager::Order Order = UIPopupManager::Order::Normal;
        bool AddOpenPopupList = true;
        // {"PopupName": "UIPopup_CommonAlert", "Order": "PriorityHigh" or 20, "AddOpenPopupList": true}
        friend void from_json(const nlohmann::json& j, PopupPath& p);
    };

    static constexpr const char* kPopupFolder = "ui/popup/";

    void Initialize(const Parameters& parameters = {}) override;
    // Closes every open popup; the manager stays published.
    void Clear(const Parameters& parameters = {}) override;

    // Creates popup T from its template under its layer, named after the class; none (logged) when it
    // cannot be created.
    template <class T>
    T* GeneratePopup() {
        const std::string& name = PopupClassName<T>();
        engine::GameObject* object = GeneratePopupObject(name);
        if (!object) return nullptr;
        if (T* popup = object->GetComponent<T>()) return popup;
        return RejectPopupObject(object, name);
    }
    template <class T>
    engine::Transform* GetPopupTransform() const {
        return PopupTransformFor(FindPath(PopupClassName<T>()));
    }
    template <class T>
    bool IsAddOpenPopupList() const {
        const PopupPath* path = FindPath(PopupClassName<T>());
        return path && path->AddOpenPopupList;
    }

    void AddOpenPopup(engine::GameObject* popup);
    void RemoveOpenPopup(engine::GameObject* popup);
    void AllPopupClose();
    // What Escape does; true when it was used.
    bool OnBackKey();
    void Update() override;
    // Open popups still alive (an entry whose object was destroyed behind our back is not counted).
    int OpenPopupCount() const;

    // The catalogue entry of a class name, or none.
    const PopupPath* FindPath(const std::string& popupName) const;
    // The parent for popups of this entry's order (the normal layer for none or an unknown order;
    // the manager's own transform when that layer is not set).
    engine::Transform* PopupTransformFor(const PopupPath* path) const;
    // Shows the popup of a catalogued class by name with `parameters`; false when it has no entry, no
    // popup class or could not be created.
    bool Open(const std::string& popupName, const Parameters& parameters);

    engine::Ref<engine::Transform> m_normalTransform;
    engine::Ref<engine::Transform> m_priorityTransformLow;
    engine::Ref<engine::Transform> m_priorityTransformHigh;
    engine::Ref<engine::Transform> m_alwaysTransform;
    std::vector<PopupPath> m_popupPaths;

    const std::vector<engine::Ref<engine::GameObject>>& openPopupList() const { return m_openPopupList; }

private:
    engine::GameObject* GeneratePopupObject(const std::string& popupName);
    std::nullptr_t RejectPopupObject(engine::GameObject* object, const std::string& popupName);

    std::vector<engine::Ref<engine::GameObject>> m_openPopupList;
    std::map<std::string, PopupPath, std::less<>> m_popupPathDictionary;
};

VDD_ENUM_NAMES(UIPopupManager::Order, {{"Normal", UIPopupManager::Order::Normal},
                                       {"PriorityLow", UIPopupManager::Order::PriorityLow},
                                       {"PriorityHigh", UIPopupManager::Order::PriorityHigh},
                                       {"Always", UIPopupManager::Order::Always}});
