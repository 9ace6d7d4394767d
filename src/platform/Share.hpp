// The share sheet: hands a text and a link to whatever the device shares with, and reports back.
//
// The answer names the target the player chose ("" when the sheet cannot tell) and how it went:
// Shared, NotShared (cancelled or failed) or Unknown (the sheet gives no answer it can trust). The
// desktop service copies the text and the link to the clipboard and answers at once with the target
// "Clipboard". Answers arrive on the main thread, at most once per request.
//
// The game reaches it as platform::Services().share; none installed means every share reports
// NotShared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class ShareResult : int32_t { Unknown = 0, Shared = 1, NotShared = 2 };

// The member's name, as analytics texts carry it.
inline const char* ShareResultName(ShareResult result) {
    switch (result) {
        case ShareResult::Shared:
            return "Shared";
        case ShareResult::NotShared:
            return "NotShared";
        case ShareResult::Unknown:
            break;
    }
    return "Unknown";
}

class IShareService {
public:
    using Done = std::function<void(ShareResult result, const std::string& target)>;
    virtual ~IShareService() = default;
    virtual void Share(const std::string& text, const std::string& link, Done done) = 0;
};

std::unique_ptr<IShareService> MakeDesktopShareService();

// Hands an http(s) address to the desktop's browser; anything else is refused. True when handed over.
bool OpenWebAddress(const std::string& address);
// Opens an existing local folder in the file manager (file:// through the desktop's opener).
bool OpenFolder(const std::string& folder);

// Records every request; answers at once with `result` and `target`, or holds the answer when
// `answerLater` is set (Answer() then delivers the oldest one still waiting).
struct FakeShareService final : IShareService {
    struct Request {
        std::string text;
        std::string link;
    };
    ShareResult result = ShareResult::Shared;
    std::string target = "Fake";
    bool answerLater = false;
    std::vector<Request> requests;
    std::vector<Done> waiting;

    void Share(const std::string& text, const std::string& link, Done done) override {
        requests.push_back({text, link});
        if (answerLater) {
            waiting.push_back(std::move(done));
            return;
        }
        if (done) done(result, target);
    }
    bool Answer() {
        if (waiting.empty()) return false;
        Done done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        if (done) done(result, target);
        return true;
    }
};

}  // namespace platform
