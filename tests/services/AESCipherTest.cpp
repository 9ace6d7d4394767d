// The cipher against published AES vectors and the openssl command line, the formats saves depend
// on, and Base64 (kept here, under the AESCipher name, so the cipher's test run covers it too).
#include "services/AESCipher.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "services/Base64.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

// Two digits make one byte. Testing i + 1 rather than size() - 1 keeps the bound from wrapping on
// empty text, and an odd last digit is ignored.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// The cast to uint8_t comes before the shift and the mask because char may be signed: 0xff would
// otherwise be -1 and give a negative index. As bytes it gives "ff".
std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<uint8_t>(c) >> 4];
        out += kDigits[static_cast<uint8_t>(c) & 0x0F];
    }
    return out;
}

std::string AsString(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}
Bytes AsBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Takes the first N bytes and ignores the rest. The input must hold at least N, since copy_n does
// not check.
template <size_t N>
std::array<uint8_t, N> ToArray(const Bytes& bytes) {
    std::array<uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

// NIST SP 800-38A, F.2.5 / F.2.6 (CBC-AES256).
const auto kNistKey =
    ToArray<32>(FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"));
const auto kNistIv = ToArray<16>(FromHex("000102030405060708090a0b0c0d0e0f"));
// Four whole blocks, 64 bytes. The vector has no padding, so tests that compare against it
// directly turn padding off.
const Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher = FromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
    "9cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461"
    "b2eb05e2c39be9fcda6c19078c6a9d1b");

constexpr std::string_view kKey = "VexaDorrinDorrin-AES-key-32bytes";
// Differs from kKey only in the case of its last letter, so a key compared or copied one byte
// short would pass for the right one.
constexpr std::string_view kOtherKey = "VexaDorrinDorrin-AES-key-32byteS";
static_assert(kKey.size() == 32 && kOtherKey.size() == 32);
// The text interface works with a zero IV, so tests that go below it to the byte functions must
// pass the same one to match.
constexpr std::array<uint8_t, 16> kZeroIv{};

// The span points into the caller's text and copies nothing, so that text must outlive it. The
// length of 32 is taken on trust, which is why the constants above are checked at compile time.
std::span<const uint8_t, 32> KeyBytes(std::string_view key) {
    return std::span<const uint8_t, 32>(reinterpret_cast<const uint8_t*>(key.data()), 32);
}

// The last byte n gives the padding length, 1 to 16, and the last n bytes must all equal n: an
// ending of 02 02 passes, 03 02 does not. The block must not be empty, and n may not exceed its
// size or the loop's start would wrap below zero.
bool IsValidPkcs7(const Bytes& block) {
    const uint8_t n = block.back();
    if (n == 0 || n > 16 || n > block.size()) return false;
    for (size_t i = block.size() - n; i < block.size(); ++i)
        if (block[i] != n) return false;
    return true;
}

// Swaps the default logger for one that keeps bare messages, so a test can read what was logged.
class LogCapture {
public:
    // The old logger is saved before the swap so that the destructor can put it back. Messages
    // logged between the two go to the stream alone.
    LogCapture() : m_previous(spdlog::default_logger()) {
        m_sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        // Only the message itself is written, with no time or level, so a test can compare the log
        // text exactly.
        m_sink->set_pattern("%v");
        auto logger = std::make_shared<spdlog::logger>("aes-test-capture", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }

    // Every message logged so far, each ended by a newline.
    std::string Text() const { return m_stream.str(); }

private:
    std::shared_ptr<spdlog::logger> m_previous;
    // The sink keeps a reference to this stream. Members are destroyed in reverse order, so the
    // stream has to be declared before the sink.
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

// The caller gives the character count because it differs from input.size() outside ASCII: four
// Hangul syllables take 12 bytes but end the message with //4.
std::string ExpectedDecryptWarning(std::string_view input, size_t characters) {
    return "AES256_decrypt //" + std::string(input) + "//" + std::to_string(characters);
}

// ---- AES core against NIST ----

TEST(AESCipherBytes, EncryptsNistCbcAes256Vector) {
    const auto cipher = AESCipher::EncryptBytes(kNistPlain, kNistKey, kNistIv, false);
    ASSERT_TRUE(cipher);
    // Compared as hex so that a mismatch prints readable bytes.
    EXPECT_EQ(ToHex(AsString(*cipher)), ToHex(AsString(kNistCipher)));
}

TEST(AESCipherBytes, DecryptsNistCbcAes256Vector) {
    const auto plain = AESCipher::DecryptBytes(kNistCipher, kNistKey, kNistIv, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(ToHex(AsString(*plain)), ToHex(AsString(kNistPlain)));
}

TEST(AESCipherBytes, ChainsThroughTheIv) {
    // In CBC the previous cipher block is the next block's IV: blocks 2-4 decrypt alone under C1.
    const auto c1 = ToArray<16>(Bytes(kNistCipher.begin(), kNistCipher.begin() + 16));
    // Without block 1 the remaining 48 bytes still decrypt, since CBC needs only the cipher block
    // just before each one. A cipher that ignored the IV would get block 2 wrong here.
    const Bytes tail(kNistCipher.begin() + 16, kNistCipher.end());
    const auto plain = AESCipher::DecryptBytes(tail, kNistKey, c1, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, Bytes(kNistPlain.begin() + 16, kNistPlain.end()));
}

// 64 bytes already fill four blocks, so padding adds a fifth made of sixteen 0x10 bytes, for 80 in
// all. Without it the reader could not tell padding from data. The first 64 bytes stay equal to
// the vector because later blocks do not affect earlier ones.
TEST(AESCipherBytes, PaddingAddsAFullBlockToWholeBlocksAndStripsIt) {
    const auto cipher = AESCipher::EncryptBytes(kNistPlain, kNistKey, kNistIv, true);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), kNistPlain.size() + 16);
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 64), kNistCipher);

    // Decrypting with padding off leaves the added block in place, so its bytes can be checked.
    const auto raw = AESCipher::DecryptBytes(*cipher, kNistKey, kNistIv, false);
    ASSERT_TRUE(raw);
    EXPECT_EQ(Bytes(raw->begin() + 64, raw->end()), Bytes(16, 0x10));

    EXPECT_EQ(AESCipher::DecryptBytes(*cipher, kNistKey, kNistIv, true), kNistPlain);
}

TEST(AESCipherBytes, RejectsWhatCannotBeWholeBlocks) {
    // The NIST plain text's last byte is 0x10 but the block is not sixteen 0x10s: not padding.
    EXPECT_FALSE(AESCipher::DecryptBytes(kNistCipher, kNistKey, kNistIv, true));
    // Padded ciphertext is at least one block long, so empty input is a failure and not an empty
    // message.
    EXPECT_FALSE(AESCipher::DecryptBytes({}, kNistKey, kNistIv, true));
    // The sizes sit on either side of a block boundary: 15 and 17 around one block, 63 just short
    // of four.
    for (const size_t size : {1u, 15u, 17u, 63u}) {
        const Bytes data(size, 0xAB);
        EXPECT_FALSE(AESCipher::EncryptBytes(data, kNistKey, kNistIv, false)) << size;
        EXPECT_FALSE(AESCipher::DecryptBytes(data, kNistKey, kNistIv, false)) << size;
        EXPECT_FALSE(AESCipher::DecryptBytes(data, kNistKey, kNistIv, true)) << size;
    }
}

// ---- Text interface ----

TEST(AESCipherText, RoundTripsAndAlwaysPads) {
    // The length is passed because the literal would otherwise end at the NUL, leaving only "a".
    const std::string nulAndHighBytes("a\0b\xff\x80", 5);
    const std::vector<std::string> cases = {
        "",
        "x",
        std::string(15, 'a'),
        std::string(16, 'b'),
        std::string(17, 'c'),
        std::string(100, 'd'),
        R"({"stage":12,"score":987654,"fruits":[1,2,3,5,8,13],"name":"Dorrin"})",
        "안녕하세요, 과일을 떨어뜨려 합쳐 보세요!",
        "果物を落として、同じ果物を合わせよう。",
        nulAndHighBytes,
    };
    for (const auto& plain : cases) {
        SCOPED_TRACE(ToHex(plain));
        const std::string text = AESCipher::AES256_encrypt(plain, kKey);
        const auto cipher = Base64::Decode(text);
        ASSERT_TRUE(cipher) << text;
        // Padding adds 1 to 16 bytes: 0 and 15 bytes of text give 16, 16 and 17 give 32, and 100
        // give 112.
        EXPECT_EQ(cipher->size(), (plain.size() / 16 + 1) * 16);
        EXPECT_EQ(AESCipher::AES256_decrypt(text, kKey), plain);
    }
}

// Counted in characters this key would be 12 long and be refused; its 10 * 3 + 2 bytes are what
// make it valid.
TEST(AESCipherText, KeyLengthIsCountedInUtf8Bytes) {
    const std::string hangulKey = "가나다라마바사아자차ab";  // 10 characters of 3 bytes, then 2
    ASSERT_EQ(hangulKey.size(), 32u);
    const std::string text = AESCipher::AES256_encrypt("merge", hangulKey);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(AESCipher::AES256_decrypt(text, hangulKey), "merge");
}

TEST(AESCipherText, EncryptWithAKeyThatIsNot32BytesFailsAndKeepsTheKeyOutOfTheLog) {
    std::string hangul32;
    for (int i = 0; i < 32; ++i) hangul32 += "키";  // 32 characters, 96 bytes
    // The lengths are 0, 31, 33 and 96 bytes. The last key has 32 characters, so it would pass if
    // characters were counted.
    const std::vector<std::string> keys = {"", std::string(kKey.substr(0, 31)), std::string(kKey) + "!",
                                           hangul32};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.size());
        LogCapture log;
        EXPECT_EQ(AESCipher::AES256_encrypt("player data", key), "");
        const std::string text = log.Text();
        EXPECT_TRUE(text.starts_with("AES256_encrypt //")) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        // Searching for an empty string always succeeds at position 0, so the check makes sense
        // only for a real key.
        if (!key.empty()) {
            EXPECT_EQ(text.find(key), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("player data"), std::string::npos) << text;
    }
}

// Encrypts a block as it stands, with no padding added, so a test can choose the exact bytes that
// decryption will take for padding. The block must be a whole number of 16 bytes, or the result is
// an empty string.
std::string EncryptRawBlock(std::string_view key, const Bytes& block) {
    const auto cipher = AESCipher::EncryptBytes(block, KeyBytes(key), kZeroIv, false);
    return cipher ? Base64::Encode(AsString(*cipher)) : "";
}

TEST(AESCipherText, DecryptFailuresAnswerEmptyAndLogTheInput) {
    const std::string good = AESCipher::AES256_encrypt("a save worth keeping, over two blocks", kKey);
    const Bytes goodBytes = AsBytes(*Base64::Decode(good));
    // 37 bytes of text are padded to 48, three blocks. That encodes to 64 Base64 characters with
    // no "=", so cutting one off below removes a data character.
    ASSERT_EQ(goodBytes.size(), 48u);

    // A wrong key is only "almost always" bad padding; this pair is checked to be one of those.
    const auto underOtherKey = AESCipher::DecryptBytes(goodBytes, KeyBytes(kOtherKey), kZeroIv, false);
    ASSERT_TRUE(underOtherKey);
    ASSERT_FALSE(IsValidPkcs7(Bytes(underOtherKey->end() - 16, underOtherKey->end())));

    // Each block breaks one padding rule: a length of 0, a length of 17, and a length of 2 whose
    // other byte is 0x03.
    Bytes endsInZero(16, 'z'), endsInSeventeen(16, 'z'), unevenRun(16, 'z');
    endsInZero.back() = 0x00;
    endsInSeventeen.back() = 0x11;
    unevenRun[14] = 0x03;
    unevenRun[15] = 0x02;

    struct Case {
        const char* name;
        std::string input;
        std::string key;
    };
    const std::string key(kKey), otherKey(kOtherKey);
    const std::vector<Case> cases = {
        {"empty input", "", key},
        {"not Base64 at all", "this is not base64!", key},
        {"Base64 cut short", good.substr(0, good.size() - 1), key},
        {"Base64 with a line break", good.substr(0, 20) + "\n" + good.substr(20), key},
        {"URL-safe Base64", "-_-_" + good.substr(4), key},
        {"ciphertext one byte short", Base64::Encode(AsString(Bytes(goodBytes.begin(), goodBytes.end() - 1))),
         key},
        {"ciphertext not whole blocks",
         Base64::Encode(AsString(Bytes(goodBytes.begin(), goodBytes.begin() + 20))), key},
        {"wrong key", good, otherKey},
        {"padding byte zero", EncryptRawBlock(kKey, endsInZero), key},
        {"padding byte over 16", EncryptRawBlock(kKey, endsInSeventeen), key},
        {"padding bytes disagree", EncryptRawBlock(kKey, unevenRun), key},
        {"key one byte short", good, key.substr(0, 31)},
        {"key one byte long", good, key + "x"},
        {"empty key", good, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(AESCipher::AES256_decrypt(c.input, c.key), "");
        // The whole log is compared, so a second message would fail as well. These inputs are
        // plain ASCII, where size() is also the number of characters.
        EXPECT_EQ(log.Text(), ExpectedDecryptWarning(c.input, c.input.size()) + "\n");
        if (!c.key.empty()) {
            EXPECT_EQ(log.Text().find(c.key), std::string::npos);
        }
    }
    // The same ciphertext with the right key is fine: the failures above are the cases, not the data.
    EXPECT_EQ(AESCipher::AES256_decrypt(good, kKey), "a save worth keeping, over two blocks");
}

// None of these inputs is valid Base64, so each one fails and is logged. The last has 4 letters
// and one syllable: 7 bytes, but 5 characters.
TEST(AESCipherText, DecryptWarningCountsCharactersNotBytes) {
    const struct {
        std::string input;
        size_t characters;
    } cases[] = {{"가나다라", 4}, {"果物を落とす", 6}, {"Zm9v가", 5}};
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(AESCipher::AES256_decrypt(c.input, kKey), "");
        EXPECT_EQ(log.Text(), ExpectedDecryptWarning(c.input, c.characters) + "\n");
    }
}

// ---- Interop with the openssl command line ----

class OpensslTool {
public:
    OpensslTool() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdd-aes-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so it needs a writable buffer. If it
        // fails, m_dir stays empty and Ready() answers false.
        if (mkdtemp(pattern.data())) m_dir = pattern;
    }
    ~OpensslTool() {
        // With an error code remove_all reports failure without throwing, which matters in a
        // destructor.
        std::error_code ignored;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
    }
    static bool Available() { return std::system("command -v openssl >/dev/null 2>&1") == 0; }
    bool Ready() const { return !m_dir.empty(); }

    // Runs `openssl <args>` on input and answers its output, or nullopt when it exits with failure.
    std::optional<std::string> Run(const std::string& args, std::string_view input) const {
        const auto in = m_dir / "in", out = m_dir / "out", err = m_dir / "err";
        // The temporary stream is closed at the end of this statement, so the input is on disk
        // before openssl opens it. Binary mode keeps NUL and line-end bytes as they are.
        std::ofstream(in, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
        // The same file names serve every run, so an old output must go first or it could be read
        // as the new result.
        std::filesystem::remove(out);
        const std::string command = "openssl " + args + " -in '" + in.string() + "' -out '" + out.string() +
                                    "' 2>'" + err.string() + "'";
        if (std::system(command.c_str()) != 0) return std::nullopt;
        std::ifstream file(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::filesystem::path m_dir;
};

// The key is passed as raw hex, so openssl derives nothing from a password and writes no salt
// header. -A keeps the Base64 on one line, which matters because Base64::Decode refuses line
// breaks.
std::string OpensslCipherArgs(std::string_view key) {
    return "enc -aes-256-cbc -K " + ToHex(key) + " -iv 00000000000000000000000000000000 -base64 -A";
}

TEST(AESCipherInterop, MatchesTheOpensslCommandLineBothWays) {
    if (!OpensslTool::Available()) GTEST_SKIP() << "openssl is not on PATH; the interop check needs it";
    OpensslTool tool;
    ASSERT_TRUE(tool.Ready());

    const std::vector<std::string> plains = {
        "",
        "a",
        "sixteen bytes!!!",
        "Drop two of the same fruit and they merge into a bigger one.",
        "같은 과일 두 개를 합치면 더 큰 과일이 됩니다",
        "同じ果物を二つ合わせると、大きな果物になります",
        std::string("\0\x01\xfe\xff", 4),
    };
    for (const auto& plain : plains) {
        SCOPED_TRACE(ToHex(plain));
        auto theirs = tool.Run(OpensslCipherArgs(kKey), plain);
        ASSERT_TRUE(theirs);
        while (!theirs->empty() && (theirs->back() == '\n' || theirs->back() == '\r')) theirs->pop_back();
        // Each direction is checked separately: their output is decrypted here, and ours is
        // decrypted by openssl at the end of the loop.
        EXPECT_EQ(AESCipher::AES256_decrypt(*theirs, kKey), plain);

        const std::string ours = AESCipher::AES256_encrypt(plain, kKey);
        // Zero IV: the same text and key give the same cipher text, byte for byte.
        EXPECT_EQ(ours, *theirs);
        EXPECT_EQ(tool.Run(OpensslCipherArgs(kKey) + " -d", ours), plain);
    }
}

// ---- Base64 ----

TEST(AESCipherBase64, Rfc4648Vectors) {
    // The lengths cover each remainder of 3: one byte left over ends in "==", two in "=", none
    // without padding. For "f", 0x66, the first six bits give 25, Z, and the last two followed by
    // four zero bits give 32, g.
    const struct {
        std::string_view plain, encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), std::string(c.plain));
    }
}

TEST(AESCipherBase64, MatchesOpensslEncodeBlockAndRoundTripsEveryByte) {
    // A fixed seed gives the same bytes on every run, so a failure at some size can be repeated.
    std::mt19937 random(20240611);
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(random() & 0xFF);
    for (size_t size = 0; size <= bytes.size(); ++size) {
        const std::string_view plain(bytes.data(), size);
        // Every started group of 3 bytes becomes 4 characters, and one more is needed for the NUL
        // that EVP_EncodeBlock writes: 4 bytes need 8 + 1. The returned length leaves the NUL out,
        // and the resize then drops it.
        std::string reference(4 * ((size + 2) / 3) + 1, '\0');
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(reference.data()),
                            reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(size));
        reference.resize(static_cast<size_t>(written));
        const std::string encoded = Base64::Encode(plain);
        ASSERT_EQ(encoded, reference) << size;
        ASSERT_EQ(Base64::Decode(encoded), std::string(plain)) << size;
    }
}

// Each byte string has exactly one accepted spelling. "Zh==" would give the same byte as "Zg==",
// but h is 33, binary 100001, and its low four bits belong to no byte, so they must be zero. In
// "Zm9=" the same holds for the low two bits of 9, which is 61.
TEST(AESCipherBase64, DecodeRejectsAnythingNotStrictlyCanonical) {
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"padding left off", "Zg"},
        {"length not a multiple of 4", "Zm9vY"},
        {"short padding", "Zg="},
        {"three padding characters", "Z==="},
        {"only padding", "===="},
        {"padding in the middle", "Zg==Zm9v"},
        {"padding before data", "=Zm9"},
        {"unused bits set, two pads", "Zh=="},
        {"unused bits set, one pad", "Zm9="},
        {"URL-safe minus", "Zm-v"},
        {"URL-safe underscore", "Zm_v"},
        {"other punctuation", "Zm9v!A=="},
        {"trailing line break", "Zm9v\n"},
        {"line break inside", "Zm9v\nYmFy"},
        {"leading space", " Zm9vYmE="},
        {"trailing space", "Zm9vYmE= "},
        {"NUL inside", std::string("Zm\0v", 4)},
        {"non-ASCII", "Z가"},
    };
    // Failure is nullopt and not an empty string, because empty text is itself a valid encoding of
    // no bytes.
    for (const auto& c : cases) EXPECT_EQ(Base64::Decode(c.text), std::nullopt) << c.why;
}

}  // namespace
