// Web requests for tests: nothing leaves the process. Every PostForm and PostBody is recorded and stays in
// progress until the test completes it, in any order; Poll does nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WebRequest.hpp"

namespace platform {

class FakeWebRequests final : public IWebRequests {
public:
    struct Post {
        std::string url;
        FormFields fields;  // a form's fields; empty for a PostBody
        std::shared_ptr<WebRequest> request;
        std::string body;  // a PostBody's body, its content type and extra headers
        std::string contentType;
        HttpHeaders headers;

        // The value of the first field called `name`, none when it was not sent.
        std::optional<std::string> Field(const std::string& name) const;
        // The value of the first header called `name`, none when it was not sent.
        std::optional<std::string> Header(const std::string& name) const;
    };

    std::shared_ptr<WebRequest> PostForm(const std::string& url, const FormFields& fields) override;
    std::shared_ptr<WebRequest> PostBody(const std::string& url, std::string body,
                                         const std::string& contentType, const HttpHeaders& headers) override;
    void Poll() override {}
    int PendingCount() const override;

    // Every request made so far, oldest first, finished ones included.
    const std::vector<Post>& Posts() const { return m_posts; }

    // Finishes request number `index` (0 is the oldest). An empty `error` on a failure becomes a
    // generic reason, as the real implementation always gives one. False when there is no such
    // request or it is already done.
    bool Complete(size_t index, WebResult result, long responseCode, std::string body,
                  std::string error = "");

    // Finishes the oldest request still in progress; false when none is.
    bool CompleteNext(WebResult result, long responseCode, std::string body, std::string error = "");

private:
    std::vector<Post> m_posts;
};

}  // namespace platform
