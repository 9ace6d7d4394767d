// libFuzzer target for what the server reads off the wire before any store sees it: the form body,
// Base64 fields, the profile's cipher text under the development key, and the profile's UTF-8 cleaning.
// Every decoder must answer none or a value, never crash; what is accepted must be well formed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameServices.hpp"
#include "Wire.hpp"

namespace {

constexpr std::string_view kKey = "devLeaderboardKey0123456789abcde";

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    using namespace vexa::wire;

    if (const auto form = ParseForm(input)) {
        for (const auto& [name, value] : *form) {
            Require(!name.empty());
            if (const auto bytes = Base64Decode(value)) Require(Base64Encode(*bytes) == value);
            if (const auto plain = AesDecrypt(value, kKey)) {
                if (const auto profile = vexa::ParseProfile(*plain, 24)) {
                    Require(IsValidUtf8(profile->Json));
                    Require(profile->Json.find('&') == std::string::npos);
                }
            }
        }
        Require(ParseForm(EncodeForm({form->begin(), form->end()})) == form);
    }
    if (const auto bytes = Base64Decode(input)) Require(Base64Encode(*bytes) == input);
    if (const auto plain = AesDecrypt(input, kKey))
        Require(AesDecrypt(AesEncrypt(*plain, kKey), kKey) == plain);
    if (IsValidUtf8(input)) {
        const std::string clean = CleanText(input, 24);
        Require(IsValidUtf8(clean) && CleanText(clean, 24) == clean);
    }
    if (const auto profile = vexa::ParseProfile(input, 24)) Require(profile->UserName.size() <= 24 * 4);
    (void)ParseInteger(input);
    return 0;
}
