/*
 * Forwards requests to the installed links: an absent or refusing opener gives a warning and
 * false, an absent notice link does nothing.
 */
#include "app/base/PopupGateway.hpp"

#include <spdlog/spdlog.h>

bool PopupGateway::Open(const std::string& popupName, const Parameters& parameters) {
    if (auto& open = Get().OpenPopup; open && open(popupName, parameters)) return true;
    spdlog::warn("popup {} cannot be shown", popupName);
    return false;
}

void PopupGateway::Notice(const std::string& wordCode, float seconds) {
    if (auto& show = Get().ShowNotice) show(wordCode, seconds);
}
