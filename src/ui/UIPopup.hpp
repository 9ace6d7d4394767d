// Popups: dialogs created on demand from their templates and shown in one of UIPopupManager's layers.
//
// Callers show popup T with T::Instance()->SetActive(true, parameters) and close it with Close() or
// SetActive(false). Touching Instance() creates the popup object (as its template stores it) without
// showing it; GetActive() is true while a live instance exists, which with m_destroy on (the default)
// means "showing".
//
// Showing: the instance's object is made active, OnEnter(parameters) runs, and a popup whose catalogue
// entry says so is added to the open list. Showing a popup that is already showing runs the same steps
// again: it re-enters with the new parameters and stays once in the open list.
// Hiding: it leaves the open list; if an instance lives and its object is active, the object is made
// inactive, OnExit runs and, with m_destroy on, the object is destroyed at once and the instance
// forgotten. Hiding a popup that is not showing (also a kept one already hidden) does nothing more.
//
// Each popup class registers itself with RegisterPopup<T>() in its .cpp: the component type (named
// after the class, with m_destroy and m_backButton) and how PopupGateway opens it by name.
#pragma once

#include <spdlog/spdlog.h>

#include "engine/Template.hpp"
#include "ui/UIPopupManager.hpp"

class IUIPopup {
public:
    virtual ~IUIPopup() = default;
    virtual void SetActive(bool bActive, const Parameters& parameters = {}) = 0;
    virtual void OnEnter(const Parameters& parameters) = 0;
    virtual void OnExit() = 0;
    virtual void Close() = 0;
    virtual bool EnableBackButton() = 0;
};

template <class T>
class UIPopup : public engine::Component, public IUIPopup {
public:
    static T* Instance() {
        if (T* live = s_instance.Get()) return live;
        UIPopupManager* manager = UIPopupManager::Instance();
        if (!manager) {
            spdlog::error("{} cannot be created: there is no UIPopupManager", PopupClassName<T>());
            return nullptr;
        }
        s_instance = manager->template GeneratePopup<T>();
        return s_instance.Get();
    }
    static bool GetActive() { return static_cast<bool>(s_instance); }

    void SetActive(bool bActive, const Parameters& parameters = {}) final {
        UIPopupManager* manager = UIPopupManager::Instance();
        if (bActive) {
            engine::Ref<T> popup(Instance());
            if (!popup) return;  // logged where it failed
            popup->gameObject().SetActive(true);
            spdlog::debug("popup {} shown", PopupClassName<T>());
            if (popup) popup->OnEnter(parameters);
            // OnEnter may have closed it again.
            if (popup && manager && manager->template IsAddOpenPopupList<T>())
                manager->AddOpenPopup(&popup->gameObject());
            return;
        }
        if (manager && manager->template IsAddOpenPopupList<T>()) manager->RemoveOpenPopup(&gameObject());
        // A kept (m_destroy off) popup that is already hidden is not left a second time.
        if (!GetActive() || !s_instance->gameObject().activeSelf()) return;
        engine::Ref<T> popup = s_instance;
        spdlog::debug("popup {} closed", PopupClassName<T>());
        popup->gameObject().SetActive(false);
        if (popup) popup->OnExit();
        if (popup && popup->IsDestroy()) {
            s_instance = nullptr;
            // This may be the caller's own object (a popup closing itself): nothing here touches it after.
            engine::DestroyImmediate(&popup->gameObject());
        }
    }

    virtual bool IsDestroy() const { return m_destroy; }
    bool EnableBackButton() override { return m_backButton; }
    void OnEnter(const Parameters& parameters) override {}
    void OnExit() override {}
    void Close() override {
        if (GetActive()) SetActive(false);
    }

    bool m_destroy = true;     // template setting: destroy the object when the popup closes
    bool m_backButton = true;  // template setting: reported by EnableBackButton

private:
    static inline engine::Ref<T> s_instance;
};

// Registers popup class T under its class name: the component type with m_destroy, m_backButton and
// the class's own fields, and its opener for PopupGateway.
template <class T>
bool RegisterPopup(const std::function<void(engine::ComponentTypeBuilder<T>&)>& fields = {}) {
    UIPopupRegistry::Add(PopupClassName<T>(), [](const Parameters& parameters) {
        T* popup = T::Instance();
        if (!popup) return false;
        popup->SetActive(true, parameters);
        return T::GetActive();
    });
    return engine::RegisterComponent<T>(PopupClassName<T>(), [fields](engine::ComponentTypeBuilder<T>& t) {
        t.template Field<bool>("m_destroy", static_cast<bool T::*>(&T::m_destroy));
        t.template Field<bool>("m_backButton", static_cast<bool T::*>(&T::m_backButton));
        if (fields) fields(t);
    });
}
