/*
 * Maps popup class names to the functions that show them, in one table shared by the whole
 * program, and derives such names from type information.
 */
#include "ui/UIPopupRegistry.hpp"

#include <map>

namespace {
// The function-local static is built on first use, so Add works even from another file's static
// initializer.
std::map<std::string, UIPopupRegistry::Opener, std::less<>>& Openers() {
    static std::map<std::string, UIPopupRegistry::Opener, std::less<>> openers;
    return openers;
}
}  // namespace

std::string detail::PopupClassNameOf(const std::type_info& type) {
    std::string name = DemangledName(type.name());
    // Template arguments are not expected in popup names; namespaces (tests use anonymous ones) are.
    if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

void UIPopupRegistry::Add(const std::string& popupName, Opener opener) {
    // Adding a name again replaces its opener.
    Openers()[popupName] = std::move(opener);
}

// The pointer refers into the map and stays valid while other names are added.
const UIPopupRegistry::Opener* UIPopupRegistry::Find(const std::string& popupName) {
    auto it = Openers().find(popupName);
    return it == Openers().end() ? nullptr : &it->second;
}
