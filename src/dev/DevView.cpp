#include "dev/DevView.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Runtime.hpp"
#include "ui/UILobbyPageController.hpp"

int DevView::PageIndex(const std::string& page) {
    std::string lower = page;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const kPages[] = {"shop", "skin", "home", "rank"};  // MenuType order
    for (int i = 0; i < 4; ++i)
        if (lower == kPages[i]) return i;
    return -1;
}

void DevView::Attach(engine::Runtime& runtime, Options options) {
    if (options.page.empty() && options.popup.empty()) return;
    const int page = options.page.empty() ? -1 : PageIndex(options.page);
    if (!options.page.empty() && page < 0) spdlog::warn("--page {}: no such lobby page", options.page);
    auto state = std::make_shared<int>(0);  // 0: waiting for the lobby, 1: page asked, 2: done
    auto popup = options.popup;
    runtime.AddFrameStartHook([state, page, popup] {
        if (*state == 2) return;
        auto* game = GameManager::Instance();
        auto* lobby = UILobbyPageController::Instance();
        if (!game || !game->StartupFinished() || !lobby) return;
        if (*state == 0) {
            if (page >= 0) lobby->OnSelectPage(static_cast<MenuType>(page));
            *state = 1;
            return;
        }
        // The popup after the page has landed, so a popup the page opens itself comes first.
        if (lobby->IsScrolling()) return;
        if (!popup.empty() && !PopupGateway::Open(popup))
            spdlog::warn("--popup {}: it could not be opened", popup);
        *state = 2;
    });
}
