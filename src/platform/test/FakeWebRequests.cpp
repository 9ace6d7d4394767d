/*
 * Records each post beside a shared WebRequest that the caller holds too, so filling in that
 * object later is how an answer reaches the game. Posts are appended and not removed, which keeps
 * an index into Posts() good for a later Complete. There is no separate queue of open requests:
 * PendingCount and CompleteNext ask each request whether it is done.
 */
#include "platform/test/FakeWebRequests.hpp"

#include <algorithm>

namespace platform {

std::optional<std::string> FakeWebRequests::Post::Field(const std::string& name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::optional<std::string> FakeWebRequests::Post::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::shared_ptr<WebRequest> FakeWebRequests::PostBody(const std::string& url, std::string body,
                                                      const std::string& contentType,
                                                      const HttpHeaders& headers) {
    auto request = std::make_shared<WebRequest>();
    request->url = url;
    // The values follow the member order of Post; the empty braces are the form fields, which a
    // raw body does not have.
    m_posts.push_back({url, {}, request, std::move(body), contentType, headers});
    return request;
}

std::shared_ptr<WebRequest> FakeWebRequests::PostForm(const std::string& url, const FormFields& fields) {
    auto request = std::make_shared<WebRequest>();
    request->url = url;
    m_posts.push_back({url, fields, request, {}, {}, {}});
    return request;
}

int FakeWebRequests::PendingCount() const {
    return static_cast<int>(
        std::count_if(m_posts.begin(), m_posts.end(), [](const Post& p) { return !p.request->IsDone(); }));
}

bool FakeWebRequests::Complete(size_t index, WebResult result, long responseCode, std::string body,
                               std::string error) {
    // InProgress is refused because it would report success while leaving the request open.
    if (index >= m_posts.size() || result == WebResult::InProgress) return false;
    WebRequest& request = *m_posts[index].request;
    if (request.IsDone()) return false;
    if (error.empty() && result != WebResult::Success) error = "fake failure";
    request.responseCode = responseCode;
    request.text = std::move(body);
    request.error = std::move(error);
    // Set last, so the code, text and error are already in place when the result changes.
    request.result = result;
    return true;
}

bool FakeWebRequests::CompleteNext(WebResult result, long responseCode, std::string body, std::string error) {
    // With request 0 done and 1 and 2 open, this finishes 1. Moving the strings inside the loop is
    // fine because the call returns at once.
    for (size_t i = 0; i < m_posts.size(); ++i) {
        if (!m_posts[i].request->IsDone())
            return Complete(i, result, responseCode, std::move(body), std::move(error));
    }
    return false;
}

}  // namespace platform
