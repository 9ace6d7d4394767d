/*
 * Turns request text into checked values and reply values back into text. Form parsing splits on
 * the raw separators and then unescapes each piece. Decryption runs Base64 decoding, a
 * block-length check and the cipher in that order; encryption runs the cipher and then Base64.
 * Both cipher directions share one routine, and validation and text cleaning share one UTF-8
 * reader, so a rule changed in either helper changes both of its callers. Helpers that can fail
 * signal it with nullopt, -1 or 0, which must be tested before the result is used.
 */
#include "Wire.hpp"

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <climits>
#include <memory>

namespace vexa::wire {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Derives the decoding table from the alphabet at compile time, so the two directions cannot drift
// apart. Entries hold 0 to 63; -1 marks a byte outside the alphabet, and that includes '='.
constexpr std::array<int8_t, 256> MakeReverse() {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kReverse = MakeReverse();

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form escaping in one pass, so a decoded character is not decoded again: "%2B" gives '+',
// not a space. The result is raw bytes and need not be valid UTF-8.
std::optional<std::string> DecodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has i + 2 = 2 and size 2, so it is
            // refused, while "%41" passes and gives 4 << 4 | 1 = 65, 'A'.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi << 4 | lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string EncodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, since a byte from 0x80 up may be negative as a char, and u >> 4 must stay
        // within 0 to 15 to index kHex.
        const auto u = static_cast<uint8_t>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
            u == '.' || u == '_' || u == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0x0F];
        }
    }
    return out;
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> RunCipher(bool encrypt, std::string_view in, std::string_view key) {
    if (key.size() != kAesKeySize) return std::nullopt;
    // OpenSSL takes lengths as int; the margin of 16 keeps the padded length within int as well.
    if (in.size() > static_cast<size_t>(INT_MAX) - 16) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const std::array<unsigned char, 16> iv{};
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), iv.data(),
                          encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // PKCS7 padding adds 1 to 16 bytes, so 16 bytes of plain text become 32.
    std::string out(in.size() + 16, '\0');
    int written = 0;
    if (!in.empty() &&
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1)
        return std::nullopt;
    int tail = 0;
    // A wrong key or a cut cipher text shows up here, as bad padding.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1)
        return std::nullopt;
    // Cuts the spare room off. Encrypting 5 bytes writes 0 in the update and 16 in the final step,
    // so 21 allocated bytes shrink to 16.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

// Length of the UTF-8 sequence at `i` and its code point; 0 when it is not well formed.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len = 0;
    uint32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads as far as s[i + len - 1].
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = cp << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Besides controls and line separators this covers the byte order mark and the bidirectional
// embeddings, overrides and isolates, which can reorder how the surrounding text is shown.
bool IsDropped(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

// Splits before decoding, so an escaped '&' or '=' stays inside its value. The first '=' ends the
// name: "a=b=c" gives a the value "b=c".
std::optional<Form> ParseForm(std::string_view body) {
    Form form;
    if (body.empty()) return form;
    size_t start = 0;
    for (;;) {
        const size_t amp = body.find('&', start);
        const std::string_view part = body.substr(start, amp == std::string_view::npos ? amp : amp - start);
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos || eq == 0) return std::nullopt;
        auto name = DecodeComponent(part.substr(0, eq));
        auto value = DecodeComponent(part.substr(eq + 1));
        if (!name || !value || name->empty()) return std::nullopt;
        // Names are compared after decoding, so "a=1&%61=2" counts as a repeat.
        if (!form.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
        if (amp == std::string_view::npos) return form;
        // After a trailing '&' this equals the body's size, which substr allows; the empty part
        // then has no '=' and the form is refused.
        start = amp + 1;
    }
}

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each field writes at least its '=', so a non-empty out means a field came before, even
        // one with an empty name and value.
        if (!out.empty()) out += '&';
        out += EncodeComponent(name);
        out += '=';
        out += EncodeComponent(value);
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t g = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[g >> 18 & 0x3F];
        out += kAlphabet[g >> 12 & 0x3F];
        out += kAlphabet[g >> 6 & 0x3F];
        out += kAlphabet[g & 0x3F];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t g = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) g |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += kAlphabet[g >> 18 & 0x3F];
        out += kAlphabet[g >> 12 & 0x3F];
        // One leftover byte needs two characters and two bytes need three; '=' fills the rest, so
        // "A" becomes "QQ==".
        out += rest == 2 ? kAlphabet[g >> 6 & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // A non-empty text has at least four characters here, so size() - 2 is in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    const size_t dataChars = text.size() - padding;
    for (size_t i = 0; i < dataChars; ++i) {
        const int8_t v = kReverse[static_cast<uint8_t>(text[i])];
        if (v < 0) return std::nullopt;
        group = group << 6 | static_cast<uint32_t>(v);
        if (i % 4 == 3) {
            out += static_cast<char>(group >> 16 & 0xFF);
            out += static_cast<char>(group >> 8 & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
        }
    }
    if (padding == 2) {
        // Two characters carry 12 bits for one byte. "QQ==" gives 1040, and 1040 >> 4 is 65, 'A';
        // "QR==" sets a spare bit and is refused, so a byte string has one accepted spelling.
        if ((group & 0x0F) != 0) return std::nullopt;
        out += static_cast<char>(group >> 4 & 0xFF);
    } else if (padding == 1) {
        if ((group & 0x03) != 0) return std::nullopt;
        out += static_cast<char>(group >> 10 & 0xFF);
        out += static_cast<char>(group >> 2 & 0xFF);
    }
    return out;
}

// Padding turns even empty plain text into a full block, 24 characters of Base64, so an empty
// result means failure.
std::string AesEncrypt(std::string_view plain, std::string_view key) {
    const auto cipher = RunCipher(true, plain, key);
    return cipher ? Base64Encode(*cipher) : std::string();
}

std::optional<std::string> AesDecrypt(std::string_view base64Cipher, std::string_view key) {
    const auto cipher = Base64Decode(base64Cipher);
    if (!cipher || cipher->empty() || cipher->size() % 16 != 0) return std::nullopt;
    return RunCipher(false, *cipher, key);
}

bool IsValidUtf8(std::string_view text) {
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Dropped characters and leading spaces do not count toward the limit, but inner spaces do, and
// the end is trimmed afterwards: "  ab cd" with a limit of 3 collects "ab " and returns "ab".
std::string CleanText(std::string_view utf8, size_t maxCodePoints) {
    std::string out;
    size_t count = 0;
    uint32_t cp = 0;
    for (size_t i = 0; i < utf8.size() && count < maxCodePoints;) {
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) break;  // callers check validity first; stop rather than copy a broken tail
        if (!IsDropped(cp) && !(cp == ' ' && out.empty())) {
            out.append(utf8.substr(i, len));
            ++count;
        }
        i += len;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
    // The longest int64, "-9223372036854775808", has 20 characters. Twenty digits without a sign
    // also get this far, and from_chars then reports those out of range.
    if (text.empty() || text.size() > 20) return std::nullopt;
    const size_t digitsFrom = text.front() == '-' ? 1 : 0;
    if (digitsFrom == text.size()) return std::nullopt;
    for (size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Join(const std::vector<std::string>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Tests the index, not out, so an empty first field keeps its place: {"", "a"} gives "&a".
        // Fields are joined as they are, without escaping.
        if (i) out += '&';
        out += fields[i];
    }
    return out;
}

}  // namespace vexa::wire
