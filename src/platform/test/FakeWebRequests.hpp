// Web requests for tests: nothing leaves the process. Every PostForm is recorded and stays in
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
        FormFields fields;
        std::shared_ptr<WebRequest> request;

        // The value of the first field called `name`, none when it was not sent.
        std::optional<std::string> Field(const std::string& name) const;
    };

    std::shared_ptr<WebRequest> PostForm(const std::string& url, const FormFields& fields) override;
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
