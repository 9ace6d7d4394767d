// The desktop share sheet: the clipboard. The text and the link go onto it as one line each, and the
// answer says whether SDL took them (it needs the video subsystem; a headless run without one answers
// NotShared).
#include <SDL.h>
#include <spdlog/spdlog.h>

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

IShareService*& Installed() {
    static IShareService* service = nullptr;
    return service;
}

}  // namespace

std::unique_ptr<IShareService> MakeDesktopShareService() { return std::make_unique<DesktopShareService>(); }

IShareService* ShareService() { return Installed(); }
void SetShareService(IShareService* service) { Installed() = service; }

}  // namespace platform
