#include "app/base/PopupGateway.hpp"

#include <spdlog/spdlog.h>

namespace {
PopupGateway::Opener& Current() {
    static PopupGateway::Opener opener;
    return opener;
}
}  // namespace

void PopupGateway::Install(Opener opener) { Current() = std::move(opener); }

bool PopupGateway::Open(const std::string& popupName, const Parameters& parameters) {
    if (Current() && Current()(popupName, parameters)) return true;
    spdlog::warn("popup {} cannot be shown", popupName);
    return false;
}
