// The popup classes the game has, by class name: how to show one without knowing its type, for the
// start-up's PopupGateway and the catalogue check. Filled by RegisterPopup<T> (UIPopup.hpp).
#pragma once

#include <functional>
#include <string>
#include <typeinfo>

#include "app/base/SceneSingleton.hpp"

namespace detail {
// The class name without its namespaces ("UIPopup_Loading").
std::string PopupClassNameOf(const std::type_info& type);
}  // namespace detail

template <class T>
const std::string& PopupClassName() {
    static const std::string name = detail::PopupClassNameOf(typeid(T));
    return name;
}

struct UIPopupRegistry {
    // Shows the popup with the parameters; answers whether it is showing afterwards.
    using Opener = std::function<bool(const Parameters& parameters)>;
    static void Add(const std::string& popupName, Opener opener);
    // None for a name no popup class registered.
    static const Opener* Find(const std::string& popupName);
};
