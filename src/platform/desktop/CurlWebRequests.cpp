// Web requests on libcurl's multi interface, advanced once a frame from the frame loop.
//
// Poll() never waits: it lets curl move whatever the sockets have ready and collects finished
// transfers. Every transfer owns its easy handle and reply buffer until it is collected or the
// object is destroyed, which abandons whatever is still in flight.
#include <curl/curl.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/WebRequest.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace platform {
namespace {

bool GlobalInit() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        ok = rc == CURLE_OK;
        if (!ok) spdlog::error("Web: curl_global_init failed: {}", curl_easy_strerror(rc));
    });
    return ok;
}

void Finish(WebRequest& request, WebResult result, std::string error) {
    request.result = result;
    request.error = std::move(error);
}

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::shared_ptr<WebRequest> request;
    std::string body;
    size_t maxReplyBytes = 0;
    bool overflowed = false;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t WriteReply(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxReplyBytes) {
        // Answering fewer bytes than given makes curl abort the transfer with CURLE_WRITE_ERROR.
        transfer->overflowed = true;
        return 0;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Scheme, host, port and path only: queries and user names may carry tokens, which stay out of logs.
std::string UrlForLog(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed || curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        curl_url_cleanup(parsed);
        return "(unparsable address)";
    }
    auto part = [parsed](CURLUPart which) {
        char* text = nullptr;
        std::string result;
        if (curl_url_get(parsed, which, &text, 0) == CURLUE_OK && text) result = text;
        curl_free(text);
        return result;
    };
    std::string result = part(CURLUPART_SCHEME) + "://" + part(CURLUPART_HOST);
    if (std::string port = part(CURLUPART_PORT); !port.empty()) result += ":" + port;
    result += part(CURLUPART_PATH);
    curl_url_cleanup(parsed);
    return result;
}

// curl needs no handle to escape (the argument is unused since 7.82).
std::string Escape(const std::string& text) {
    if (text.empty()) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

class CurlWebRequests final : public IWebRequests {
public:
    explicit CurlWebRequests(WebLimits limits) : m_limits(limits) {
        if (GlobalInit()) m_multi = curl_multi_init();
        if (!m_multi) spdlog::error("Web: no curl multi handle; every request will fail");
    }

    ~CurlWebRequests() override {
        for (auto& [easy, transfer] : m_transfers) {
            curl_multi_remove_handle(m_multi, easy);
            // Callers may still hold the request and wait on it; let them see it end.
            Finish(*transfer->request, WebResult::ConnectionError, "cancelled: the game is shutting down");
        }
        m_transfers.clear();
        if (m_multi) curl_multi_cleanup(m_multi);
    }

    std::shared_ptr<WebRequest> PostForm(const std::string& url, const FormFields& fields) override {
        std::string form;
        for (const auto& [name, value] : fields) {
            if (!form.empty()) form += '&';
            form += Escape(name);
            form += '=';
            form += Escape(value);
        }
        // No type of our own: curl's default for a POST body is the form type.
        return Start(url, std::move(form), "", {});
    }

    std::shared_ptr<WebRequest> PostBody(const std::string& url, std::string body,
                                         const std::string& contentType,
                                         const HttpHeaders& headers) override {
        return Start(url, std::move(body), contentType, headers);
    }

    void Poll() override {
        if (m_transfers.empty()) return;
        int running = 0;
        CURLMcode rc = curl_multi_perform(m_multi, &running);
        if (rc != CURLM_OK) spdlog::error("Web: curl_multi_perform failed: {}", curl_multi_strerror(rc));
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            CURLcode code = message->data.result;
            auto it = m_transfers.find(easy);
            if (it == m_transfers.end()) continue;
            Complete(*it->second, code);
            curl_multi_remove_handle(m_multi, easy);
            m_transfers.erase(it);
        }
    }

    int PendingCount() const override { return static_cast<int>(m_transfers.size()); }

    bool Wait(int timeoutMs) {
        if (!m_multi) return false;
        int events = 0;
        return curl_multi_poll(m_multi, nullptr, 0, timeoutMs, &events) == CURLM_OK;
    }

private:
    std::shared_ptr<WebRequest> Start(const std::string& url, std::string body,
                                      const std::string& contentType, const HttpHeaders& extraHeaders) {
        auto request = std::make_shared<WebRequest>();
        request->url = url;
        if (!m_multi) {
            Finish(*request, WebResult::ConnectionError, "web requests are unavailable");
            return request;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->easy = curl_easy_init();
        if (!transfer->easy) {
            spdlog::error("Web: curl_easy_init failed");
            Finish(*request, WebResult::ConnectionError, "cannot start a transfer");
            return request;
        }
        transfer->request = request;
        transfer->maxReplyBytes = m_limits.maxReplyBytes;

        CURL* easy = transfer->easy;
        // An empty "Expect:" keeps curl from adding "Expect: 100-continue" to larger bodies, which
        // costs a round trip and which some servers answer badly.
        bool headersOk = true;
        const auto addHeader = [&](const std::string& line) {
            curl_slist* grown = curl_slist_append(transfer->headers, line.c_str());
            if (!grown)
                headersOk = false;
            else
                transfer->headers = grown;
        };
        addHeader("Expect:");
        if (!contentType.empty()) addHeader("Content-Type: " + contentType);
        for (const auto& [name, value] : extraHeaders) addHeader(name + ": " + value);

        bool ok =
            headersOk && curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ==
                CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, m_limits.connectTimeoutSeconds) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, m_limits.totalTimeoutSeconds) == CURLE_OK &&
            // A reply that announces its size is refused before its body arrives.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(m_limits.maxReplyBytes)) == CURLE_OK &&
            // Signals for DNS time-outs would interrupt the game's own threads.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteReply) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText) == CURLE_OK;
        if (!ok || !transfer->headers) {
            spdlog::error("Web: cannot set up a request to {}", UrlForLog(url));
            Finish(*request, WebResult::ConnectionError, "cannot set up the request");
            return request;
        }
        CURLMcode rc = curl_multi_add_handle(m_multi, easy);
        if (rc != CURLM_OK) {
            spdlog::error("Web: cannot start a request to {}: {}", UrlForLog(url), curl_multi_strerror(rc));
            Finish(*request, WebResult::ConnectionError, curl_multi_strerror(rc));
            return request;
        }
        m_transfers.emplace(easy, std::move(transfer));
        return request;
    }

    void Complete(Transfer& transfer, CURLcode code) {
        WebRequest& request = *transfer.request;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        request.responseCode = status;

        if (transfer.overflowed || code == CURLE_FILESIZE_EXCEEDED) {
            // Part of a reply is worth nothing to a caller that parses it.
            Finish(request, WebResult::DataProcessingError,
                   "reply larger than " + std::to_string(m_limits.maxReplyBytes) + " bytes");
            spdlog::warn("Web: {}: {}", UrlForLog(request.url), request.error);
            return;
        }
        if (code != CURLE_OK) {
            std::string reason = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
            Finish(request, WebResult::ConnectionError, reason);
            spdlog::warn("Web: {}: {}", UrlForLog(request.url), reason);
            return;
        }
        request.text = std::move(transfer.body);
        if (status >= 400) {
            // The body often says why; callers may want it.
            Finish(request, WebResult::ProtocolError, "HTTP " + std::to_string(status));
            spdlog::warn("Web: {}: HTTP {}", UrlForLog(request.url), status);
            return;
        }
        Finish(request, WebResult::Success, "");
    }

    WebLimits m_limits;
    CURLM* m_multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace

std::unique_ptr<IWebRequests> MakeCurlWebRequests(WebLimits limits) {
    return std::make_unique<CurlWebRequests>(limits);
}

namespace detail {

bool WaitForWebActivity(IWebRequests& web, int timeoutMs) {
    auto* curl = dynamic_cast<CurlWebRequests*>(&web);
    return curl != nullptr && curl->Wait(timeoutMs);
}

}  // namespace detail

}  // namespace platform
