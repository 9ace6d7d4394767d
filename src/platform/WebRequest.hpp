// Asynchronous web requests, polled from the frame loop.
//
// A request is started with PostForm (a form) or PostBody (any body, its content type and extra headers)
// and returns at once; Poll() (called once a frame by the frame
// loop) moves finished transfers into their WebRequest objects. Callers keep the shared pointer and
// wait until IsDone() (a routine's WaitUntil), then read the outcome. Nothing blocks the frame, every
// completion is seen on the main thread. Implementations cap connect and total time and reply size.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class WebResult {
    InProgress,
    Success,
    ConnectionError,      // no connection, DNS failure, time-out
    ProtocolError,        // the server answered with an HTTP error status
    DataProcessingError,  // the reply could not be received whole (too large, malformed)
};

struct WebRequest {
    std::string url;
    WebResult result = WebResult::InProgress;
    long responseCode = 0;
    std::string text;   // reply body
    std::string error;  // human-readable reason when result is not Success

    bool IsDone() const { return result != WebResult::InProgress; }
};

using FormFields = std::vector<std::pair<std::string, std::string>>;
// Extra request headers as (name, value); values may be secrets (a bearer token) and are never logged.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class IWebRequests {
public:
    virtual ~IWebRequests() = default;
    // Starts a POST of `fields` as application/x-www-form-urlencoded to `url`.
    virtual std::shared_ptr<WebRequest> PostForm(const std::string& url, const FormFields& fields) = 0;
    // Starts a POST of `body` as `contentType` to `url`, with `headers` added to the request's own.
    virtual std::shared_ptr<WebRequest> PostBody(const std::string& url, std::string body,
                                                 const std::string& contentType,
                                                 const HttpHeaders& headers) = 0;
    // Advances transfers; completes finished requests. Called once a frame.
    virtual void Poll() = 0;
    // Requests not yet done.
    virtual int PendingCount() const = 0;
};

struct WebLimits {
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 30;
    size_t maxReplyBytes = 1 << 20;
};

std::unique_ptr<IWebRequests> MakeCurlWebRequests(WebLimits limits = {});
// Every request fails at once as a connection error ("offline"): for runs that must reach no one.
std::unique_ptr<IWebRequests> MakeOfflineWebRequests();

}  // namespace platform
