// The wire forms the game speaks: URL-encoded forms, standard Base64, the payload cipher (AES-256-CBC,
// PKCS7, zero IV, Base64 text) and the "&"-joined reply text.
//
// Every decoder here answers nullopt on anything it does not fully understand; nothing is guessed or
// repaired, so a handler can answer 400 and store nothing. These functions hold no state and are safe
// from any thread. They never log: the inputs may carry player data and the key is a secret.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::wire {

using Form = std::map<std::string, std::string, std::less<>>;

// "a=1&b=%2B" → {a:1, b:+}; "+" is a space. A bad escape, a field without "=", an empty or repeated
// name answers nullopt. An empty body is an empty form.
std::optional<Form> ParseForm(std::string_view body);
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

std::string Base64Encode(std::string_view bytes);
// Strict: padded to a multiple of four, no whitespace, unused bits zero.
std::optional<std::string> Base64Decode(std::string_view text);

constexpr size_t kAesKeySize = 32;
// Base64 of AES-256-CBC(PKCS7, zero IV) of `plain`; "" when the key is not 32 bytes.
std::string AesEncrypt(std::string_view plain, std::string_view key);
std::optional<std::string> AesDecrypt(std::string_view base64Cipher, std::string_view key);

bool IsValidUtf8(std::string_view text);
// Valid UTF-8 in: drops C0 and C1 controls, DEL and the line/paragraph separators, keeps at most
// `maxCodePoints` code points, trims spaces at both ends.
std::string CleanText(std::string_view utf8, size_t maxCodePoints);

// Decimal integer: optional "-", digits only, fits in int64.
std::optional<int64_t> ParseInteger(std::string_view text);

std::string Join(const std::vector<std::string>& fields);

}  // namespace vexa::wire
