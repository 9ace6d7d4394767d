// Base64 with the standard alphabet (RFC 4648 section 4): '=' padding, no line breaks.
//
// Encode always succeeds. Decode is strict, because what it reads comes back from storage and the
// network and a quietly "repaired" text would only fail later, somewhere harder to see: it answers
// nullopt for a length that is not a multiple of four, any character outside the alphabet
// (whitespace, line breaks and the URL-safe '-' and '_' included), '=' anywhere but the last one or
// two places, and unused low bits that are not zero (so each byte string has exactly one text).
// The empty text decodes to the empty string. Strings are byte containers here, not UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Base64 {

std::string Encode(std::string_view bytes);
std::optional<std::string> Decode(std::string_view text);

}  // namespace Base64
