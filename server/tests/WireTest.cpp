// The wire decoders: the forms the game's client writes read back exactly, and everything else is none.
#include <gtest/gtest.h>

#include "GameServices.hpp"
#include "Wire.hpp"

using namespace vexa::wire;

namespace {

constexpr std::string_view kKey = "devLeaderboardKey0123456789abcde";

TEST(Wire, FormsDecodeAsTheClientEncodesThem) {
    const auto form = ParseForm("userID=QUJD%2B%2F%3D&version=0.1.0&name=a+b%20c&empty=");
    ASSERT_TRUE(form);
    // The value is Base64 whose own +, / and = arrive as %2B, %2F and %3D, because a bare + in a
    // form means a space, as the name field shows.
    EXPECT_EQ(form->at("userID"), "QUJD+/=");
    EXPECT_EQ(form->at("version"), "0.1.0");
    EXPECT_EQ(form->at("name"), "a b c");
    EXPECT_EQ(form->at("empty"), "");
    EXPECT_TRUE(ParseForm("")->empty());
}

TEST(Wire, MalformedFormsAreNone) {
    // In order: no equals sign, an empty name, a trailing separator, a doubled one, a cut escape,
    // non-hex digits, a repeated name and a bad escape inside a name.
    for (const char* body : {"a", "=1", "a=1&", "a=1&&b=2", "a=%4", "a=%zz", "a=1&a=2", "%=1"})
        EXPECT_FALSE(ParseForm(body)) << body;
}

TEST(Wire, Base64IsStrict) {
    EXPECT_EQ(Base64Encode("KR"), "S1I=");
    EXPECT_EQ(Base64Decode("S1I="), "KR");
    EXPECT_EQ(Base64Decode(""), "");
    // S1J= differs from S1I= only in the spare bits: two bytes fill 16 of the 18 bits in three
    // characters, and the last two must be zero.
    for (const char* bad : {"S1I", "S1J=", "S1I=\n", "S1 I", "====", "S=I=", "é123"})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(Wire, CipherMatchesTheClientsAesCbcWithZeroIv) {
    // Made with: openssl enc -aes-256-cbc -K <hex of the key> -iv 0 | base64
    const std::string text = R"({"UserName":"Player000123","CountryCode":"KR"})";
    const std::string encrypted = AesEncrypt(text, kKey);
    EXPECT_EQ(AesDecrypt(encrypted, kKey), text);
    EXPECT_EQ(encrypted, "YfLTASAvMr55PTfadc/w6ojJ3oVRJutDe66yObPvvUR45mNmBHZj726HIij5NY5E");
    EXPECT_FALSE(AesDecrypt(encrypted, "otherKey0123456789abcdef01234567"));
    // Four Base64 characters are three bytes, so 48 bytes of ciphertext become 45, no longer a
    // multiple of the 16-byte block.
    EXPECT_FALSE(AesDecrypt(encrypted.substr(4), kKey));
    EXPECT_FALSE(AesDecrypt("not base64!", kKey));
    EXPECT_FALSE(AesDecrypt("", kKey));
}

TEST(Wire, Utf8CleaningDropsControlsAndLimitsLength) {
    struct Case {
        std::string in;
        bool valid;
        std::string clean;
    };
    // The NEL and override literals are split because b and c are hex digits, and an unbroken
    // \x85b would be read as one escape.
    const Case cases[] = {
        {"Plain Name", true, "Plain Name"},
        {"  tab\there\n ", true, "tabhere"},
        {"\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98", true, "\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98"},
        {"a\xc2\x85"
         "b\xe2\x80\xae"
         "c",
         true, "abc"},  // NEL and a right-to-left override
        {std::string(30, 'x'), true, std::string(24, 'x')},
        {"\xc0\xaf", false, ""},          // overlong "/"
        {"\xed\xa0\x80", false, ""},      // a surrogate
        {"abc\xe2\x82", false, ""},       // cut off
        {"\xf4\x90\x80\x80", false, ""},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.in), c.valid) << c.in;
        if (c.valid) {
            EXPECT_EQ(CleanText(c.in, 24), c.clean) << c.in;
        }
    }
}

TEST(Wire, ProfilesAreCleanedAndKeptFreeOfTheFieldSeparator) {
    const auto p = vexa::ParseProfile(R"({"UserName":"Tom & \u0007Jerry","CountryCode":"kr","x":1})", 24);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->UserName, "Tom & Jerry");
    EXPECT_EQ(p->CountryCode, "KR");
    EXPECT_EQ(p->Json, R"({"UserName":"Tom \u0026 Jerry","CountryCode":"KR"})");
    EXPECT_EQ(vexa::ParseProfile(R"({"CountryCode":"ETC"})", 24)->Json,
              R"({"UserName":"","CountryCode":"ETC"})");
    for (const char* bad : {R"({"UserName":1})", R"({"CountryCode":"KOR"})", R"({"CountryCode":"K1"})", "[1]",
                            "{", "\"name\"", "{\"UserName\":\"\xff\"}"})
        EXPECT_FALSE(vexa::ParseProfile(bad, 24)) << bad;
}

TEST(Wire, IntegersAreDecimalOnly) {
    EXPECT_EQ(ParseInteger("0"), 0);
    EXPECT_EQ(ParseInteger("-12"), -12);
    EXPECT_EQ(ParseInteger("9223372036854775807"), INT64_MAX);
    // One above INT64_MAX is refused instead of wrapping, and the last entry is a full-width
    // digit, not ASCII.
    for (const char* bad : {"", "-", "+1", " 1", "1 ", "1e3", "0x10", "9223372036854775808", "１"})
        EXPECT_FALSE(ParseInteger(bad)) << bad;
}

}  // namespace
