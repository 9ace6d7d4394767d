// The desktop share sheet (the clipboard) and the browser.
//
// Share: the clipboard. The text and the link go onto it as one line each, and the
// answer says whether SDL took them (it needs the video subsystem; a headless run without one answers
// NotShared).
#include <SDL.h>
#include <spdlog/spdlog.h>

#include <filesystem>

#include "platform/Share.hpp"

namespace platform {
namespace {

class DesktopShareService final : public IShareService {
public:
    void Share(const std::string& text, const std::string& link, Done done) override {
        std::string content = text;
        if (!link.empty()) content += (content.empty() ? "" : "\n") + link;
        const bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(content.c_str()) == 0;
        if (!copied) spdlog::info("share: the clipboard is not available ({})", SDL_GetError());
        if (done) done(copied ? ShareResult::Shared : ShareResult::NotShared, "Clipboard");
    }
};

}  // namespace

std::unique_ptr<IShareService> MakeDesktopShareService() {
    return std::make_unique<DesktopShareService>();
}

bool OpenWebAddress(const std::string& address) {
    // Only web pages: a setting must not be able to start a program or open a local file.
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (!web) {
        spdlog::warn("not a web address; nothing opened");
        return false;
    }
    if (SDL_OpenURL(address.c_str()) != 0) {
        spdlog::warn("the browser could not be started: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool OpenFolder(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        spdlog::warn("no such folder; nothing opened");
        return false;
    }
    const std::string uri = "file://" + std::filesystem::absolute(folder, ec).string();
    if (SDL_OpenURL(uri.c_str()) != 0) {
        spdlog::warn("the file manager could not be started: {}", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform
