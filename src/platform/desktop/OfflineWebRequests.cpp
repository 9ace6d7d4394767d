// Web requests for runs that must not speak to anyone (a replayed game): every request fails at
// once as a connection error, the way an unplugged machine answers.
#include <memory>

#include "platform/WebRequest.hpp"

namespace platform {
namespace {

class OfflineWebRequests final : public IWebRequests {
public:
    std::shared_ptr<WebRequest> PostForm(const std::string& url, const FormFields&) override {
        return Fail(url);
    }
    std::shared_ptr<WebRequest> PostBody(const std::string& url, std::string, const std::string&,
                                         const HttpHeaders&) override {
        return Fail(url);
    }
    void Poll() override {}
    int PendingCount() const override { return 0; }

private:
    static std::shared_ptr<WebRequest> Fail(const std::string& url) {
        auto request = std::make_shared<WebRequest>();
        request->url = url;
        request->result = WebResult::ConnectionError;
        request->error = "offline";
        return request;
    }
};

}  // namespace

std::unique_ptr<IWebRequests> MakeOfflineWebRequests() {
    return std::make_unique<OfflineWebRequests>();
}

}  // namespace platform
