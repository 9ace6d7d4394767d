/*
 * Carries one exchange with the game services from the check before sending to the parsed reply,
 * with no state of its own. CanSend comes before a POST, Post starts it and Done gives the routine
 * a condition to wait on; Split then cuts the body into the fields that FieldAt and the parsers
 * read. Failures come back in two ways: FieldAt and ParseInt throw, while FromB64 and ParseDouble
 * return none, which the caller must test.
 */
#include "services/QuillonRequest.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/Services.hpp"
#include "services/Base64.hpp"

namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::shared_ptr<platform::WebRequest> QuillonRequest::Post(const std::string& url,
                                                           const platform::FormFields& fields) {
    return platform::Services().web->PostForm(url, fields);
}

engine::WaitUntil QuillonRequest::Done(std::shared_ptr<platform::WebRequest> request) {
    // The lambda owns a share of the request, which keeps it alive while it is polled even if the
    // caller drops its own pointer.
    return engine::WaitUntil{[request = std::move(request)] { return request->IsDone(); }};
}

std::string QuillonRequest::B64(std::string_view text) {
    return Base64::Encode(text);
}

std::optional<std::string> QuillonRequest::FromB64(std::string_view text) {
    return Base64::Decode(text);
}

std::vector<std::string> QuillonRequest::Split(std::string_view body) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t amp = body.find('&', start);
        // What follows the last '&' is a field even when empty: "1&" gives "1" and "", as substr
        // at the very end of the body is valid.
        if (amp == std::string_view::npos) {
            fields.emplace_back(body.substr(start));
            return fields;
        }
        fields.emplace_back(body.substr(start, amp - start));
        start = amp + 1;
    }
}

const std::string& QuillonRequest::FieldAt(const std::vector<std::string>& fields, size_t index) {
    if (index >= fields.size())
        throw std::out_of_range("reply has " + std::to_string(fields.size()) + " fields, field " +
                                std::to_string(index + 1) + " is missing");
    // A reference into the caller's vector, valid until that vector is changed or destroyed.
    return fields[index];
}

int32_t QuillonRequest::ParseInt(std::string_view text) {
    std::string_view s = Trim(text);
    // from_chars takes no '+', the services' number format may.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole text, so "12x" fails; 2147483648 fails through `ec`, as it
    // overflows int32_t.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw std::invalid_argument("'" + ForLog(text) + "' is not a whole number");
    return value;
}

std::optional<double> QuillonRequest::ParseDouble(std::string_view text) {
    std::string_view s = Trim(text);
    // "+-5" keeps its '+' and is refused; without it the text would pass as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite test.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool QuillonRequest::CanSend(const engine::Component& owner, const std::string& baseUrl,
                             std::string_view what) {
    if (baseUrl.empty()) {
        spdlog::warn("{}: no game-services address is set; not sent", what);
        return false;
    }
    if (!owner.gameObject().activeInHierarchy()) {
        spdlog::warn("{}: '{}' is inactive; not sent", what, owner.gameObject().name);
        return false;
    }
    return true;
}

std::string QuillonRequest::ForLog(std::string_view body) {
    constexpr size_t kMax = 200;
    if (body.size() <= kMax) return std::string(body);
    return std::string(body.substr(0, kMax)) + "...";
}
