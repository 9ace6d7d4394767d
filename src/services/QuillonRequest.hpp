// What every request to the game services has in common.
//
// A request is a form POST (name=value fields) to the service's base URL followed by the request path;
// no headers of our own and no time-out of our own (a caller that must not wait runs its own timer).
// Values marked b64 are the standard Base64 of the value's UTF-8 bytes; the platform field is always
// "and", which is what the services know us by. A reply body is text fields separated by '&', empty
// fields included ("1&&x" is three fields); the first is the status, "1" success and "0" failure.
//
// Parsing a reply throws (FieldAt, ParseInt) on a missing or non-numeric field, so a handler can keep
// its whole parse inside one try block and log once; nothing here throws out of a routine.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "platform/WebRequest.hpp"

class QuillonRequest {
public:
    static constexpr std::string_view Platform = "and";

    // Starts the POST through the platform's web requests; returns at once.
    static std::shared_ptr<platform::WebRequest> Post(const std::string& url,
                                                      const platform::FormFields& fields);
    // co_await QuillonRequest::Done(req): resumes in the first frame that sees the request finished.
    static engine::WaitUntil Done(std::shared_ptr<platform::WebRequest> request);

    static std::string B64(std::string_view text);
    // None when `text` is not strict Base64.
    static std::optional<std::string> FromB64(std::string_view text);

    // The reply's fields; an empty body gives one empty field, as splitting always does.
    static std::vector<std::string> Split(std::string_view body);
    // Field `index` (0 is the status); throws std::out_of_range when the reply is shorter.
    static const std::string& FieldAt(const std::vector<std::string>& fields, size_t index);
    // A decimal int32, surrounding blanks allowed; throws std::invalid_argument otherwise.
    static int32_t ParseInt(std::string_view text);
    // A decimal floating-point number; none when it is not one (or not finite).
    static std::optional<double> ParseDouble(std::string_view text);

    // Whether `owner` can run a request to `baseUrl` now (it needs a base address and an active object,
    // or the routine could never resume); logs why not, naming the request `what`.
    static bool CanSend(const engine::Component& owner, const std::string& baseUrl, std::string_view what);

    // A reply body cut to a length fit for one log line.
    static std::string ForLog(std::string_view body);
};
