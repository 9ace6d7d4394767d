// The warehouse heartbeat against the fake web: when rows go, what a row holds, the service-account
// sign-in (a JWT that verifies with the account's public key, the token kept), and silence without
// credentials.
#include "services/QuillonBigQ.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/AESCipher.hpp"
#include "services/Base64.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonEvent.hpp"
#include "services/QuillonTimer.hpp"
#include "services/WarehouseAuth.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace std::chrono;
using platform::WebResult;

// Exactly 32 characters, the key size of AES-256. The fixture doesn't set it anywhere, so
// credentials encrypted with it load because the service's own setting matches; changing one alone
// breaks the sign-in test.
constexpr const char* kFileKey = "devWarehouseFileKey0123456789abc";  // the development setting
constexpr const char* kTokenUri = "http://127.0.0.1:8650/oauth2/token";

// One RSA key for the whole program: making one takes a moment.
struct KeyPair {
    std::string privatePem, publicPem;
    KeyPair() {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        BIO* priv = BIO_new(BIO_s_mem());
        BIO* pub = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
        PEM_write_bio_PUBKEY(pub, key);
        // BIO_get_mem_data hands back a pointer into the BIO's own buffer, without a terminating
        // zero, so the text is copied by length before BIO_free releases that buffer.
        const auto text = [](BIO* b) {
            char* data = nullptr;
            const long n = BIO_get_mem_data(b, &data);
            return std::string(data, static_cast<size_t>(n));
        };
        privatePem = text(priv);
        publicPem = text(pub);
        BIO_free(priv);
        BIO_free(pub);
        EVP_PKEY_free(key);
    }
};
// The function-local static is built on the first call, so tests that don't ask for a key don't
// pay for one, and the signing and verifying halves come from the same pair.
const KeyPair& Keys() {
    static const KeyPair keys;
    return keys;
}

// Turns the URL alphabet back into plain Base64 and restores the padding a JWT leaves off: a
// 2048-bit RSA signature is 256 bytes, 342 characters unpadded, and gets two "=" to reach 344.
// Undecodable text becomes a marker that is neither JSON nor a valid signature, so the caller's
// check fails.
std::string FromBase64Url(std::string text) {
    for (char& c : text) c = c == '-' ? '+' : c == '_' ? '/' : c;
    while (text.size() % 4) text += '=';
    return Base64::Decode(text).value_or("<not base64url>");
}

// RS256 is RSA with SHA-256 and PKCS#1 v1.5 padding, which is OpenSSL's default for an RSA key, so
// no padding is set. EVP_DigestVerify can also return a negative value on error, hence the
// comparison with 1. An unreadable key gives false, and the free calls accept null.
bool VerifiesWith(const std::string& publicPem, const std::string& signedPart, const std::string& signature) {
    BIO* bio = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok =
        key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    BIO_free(bio);
    return ok;
}

std::string AccountJson() {
    return nlohmann::json{{"type", "service_account"},
                          {"project_id", "vexa-dev"},
                          {"private_key_id", "kid-42"},
                          {"private_key", Keys().privatePem},
                          {"client_email", "dev@vexa-dev.iam.gserviceaccount.com"},
                          {"token_uri", kTokenUri}}
        .dump();
}

// The services are declared before the runtime and so outlive it on teardown. A test writes the
// credentials first and then calls Start, because Load runs at the end of Start; bigQ and timer
// are null until then.
struct QuillonBigQTest : ::testing::Test {
    testbed::Services services;
    engine::Runtime runtime;
    QuillonBigQ* bigQ = nullptr;
    QuillonTimer* timer = nullptr;
    std::filesystem::path file;

    QuillonBigQTest() {
        // These are static and survive from one test to the next, so they are reset before a
        // component can read them.
        QuillonCommon::userKey.clear();
        QuillonCommon::commonInfo = {"KR", "1.2.0", "1.0.0", "24-03-05 3:00:00", 20240305};
        QuillonBigQ::FILE_ENCRYT.clear();
        services.prefs->SetString("QuillonUserKey", "ABCDE_00032FBK5N_01234");
        // Process id plus test name keeps parallel runs out of each other's files. The path is
        // only named here; the file appears with WriteCredentials, and removing an absent one in
        // the destructor does no harm.
        file = std::filesystem::temp_directory_path() /
               ("vdd-bigq-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".enc");
        services.deployment.Set("WarehouseCredentialsFile", file.string());
    }
    ~QuillonBigQTest() override { std::filesystem::remove(file); }

    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Start. Opening truncates, which lets a loop replace one case's file with the next.
    void WriteCredentials(const std::string& text) { std::ofstream(file) << text; }

    void Start() {
        auto* host = engine::GameObject::Create("GameServices");
        host->AddComponent<QuillonEvent>();
        host->AddComponent<QuillonCommon>();
        timer = host->AddComponent<QuillonTimer>();
        bigQ = host->AddComponent<QuillonBigQ>();
        bigQ->Load();
    }
    // Steps frames of `step` seconds until `seconds` have passed.
    void Run(double seconds, double step = 0.1) {
        // The small slack absorbs the rounding error of adding 0.1 repeatedly: Run(2.9) gives 29
        // ticks, where a sum just below 2.9 would otherwise add a thirtieth and blur the 3 s
        // boundary.
        for (double t = 0; t < seconds - 1e-9; t += step) runtime.Tick(step);
    }
    size_t Posts() const { return services.web.Posts().size(); }
    const platform::FakeWebRequests::Post& Post(size_t i) const { return services.web.Posts().at(i); }
};

TEST_F(QuillonBigQTest, RowsGoAfterThreeSecondsThenEveryThirtyThroughOneSignIn) {
    WriteCredentials(AESCipher::AES256_encrypt(AccountJson(), kFileKey));
    Start();
    ASSERT_FALSE(bigQ->googleServerKey.empty());
    // Fractions chosen to show that the row cuts instead of rounding: 59.9 is expected as "59" and
    // 3600.5 as "3600".
    timer->gameTime = 59.9;
    timer->gameTimeTotal = 3600.5;
    testbed::LogCapture log;

    Run(2.9);
    EXPECT_EQ(Posts(), 0u);
    Run(0.2);
    ASSERT_EQ(Posts(), 1u) << "the first row 3 s after Load";

    // The sign-in: a JWT for the insert scope, signed with the account's key.
    EXPECT_EQ(Post(0).url, kTokenUri);
    EXPECT_EQ(Post(0).Field("grant_type"), "urn:ietf:params:oauth:grant-type:jwt-bearer");
    const std::string jwt = *Post(0).Field("assertion");
    // With one dot or none both searches return the same position, so the assertion stops the test
    // before the substrings are taken.
    const size_t dot1 = jwt.find('.'), dot2 = jwt.rfind('.');
    ASSERT_NE(dot1, dot2);
    // The signature covers the encoded text "header.claims" as sent, up to the last dot, not the
    // decoded JSON.
    EXPECT_TRUE(VerifiesWith(Keys().publicPem, jwt.substr(0, dot2), FromBase64Url(jwt.substr(dot2 + 1))));
    EXPECT_EQ(nlohmann::json::parse(FromBase64Url(jwt.substr(0, dot1))),
              (nlohmann::json{{"alg", "RS256"}, {"typ", "JWT"}, {"kid", "kid-42"}}));
    const auto claims = nlohmann::json::parse(FromBase64Url(jwt.substr(dot1 + 1, dot2 - dot1 - 1)));
    const int64_t now = floor<seconds>(services.clock.Now().utc).time_since_epoch().count();
    EXPECT_EQ(claims, (nlohmann::json{{"iss", "dev@vexa-dev.iam.gserviceaccount.com"},
                                      {"scope", "https://www.googleapis.com/auth/bigquery.insertdata"},
                                      {"aud", kTokenUri},
                                      {"iat", now},
                                      {"exp", now + 3600}}));
    // The row is held until the token reply: one post before this, and the insert follows in the
    // next tick.
    services.web.Complete(0, WebResult::Success, 200, R"({"access_token":"tok-1","expires_in":3600})");
    runtime.Tick(0.1);

    ASSERT_EQ(Posts(), 2u);
    EXPECT_EQ(Post(1).url,
              "http://127.0.0.1:8650/bigquery/v2/projects/vexa-dev/datasets/vexa/tables/UserLog/insertAll");
    EXPECT_EQ(Post(1).contentType, "application/json");
    EXPECT_EQ(Post(1).Header("Authorization"), "Bearer tok-1");
    // ordered_json keeps the keys in the order they were sent, so comparing the dump checks the
    // column order too; plain json would sort them.
    const auto body = nlohmann::ordered_json::parse(Post(1).body);
    EXPECT_EQ(body["rows"][0]["json"].dump(),
              R"({"UserKey":"ABCDE_00032FBK5N_01234","Platform":"and","Country":"KR","Version":"1.2.0",)"
              R"("InstallVersion":"1.0.0","InstallTime":"24-03-05 3:00:00","Playday":"000","Gametime":"59",)"
              R"("GametimeTotal":"3600","ABType":""})");
    services.web.Complete(1, WebResult::Success, 200, "{}");

    // 3.2 s have run so far. These ticks end at 32.9 s and the next three at 33.2 s, which puts
    // the second row at 33 s, thirty after the first.
    Run(29.7);
    EXPECT_EQ(Posts(), 2u);
    Run(0.3);
    ASSERT_EQ(Posts(), 3u) << "30 s later";
    EXPECT_EQ(Post(2).Header("Authorization"), "Bearer tok-1") << "the token is kept";

    // Shortly before the hour is up the next row signs in again.
    services.clock.Advance(seconds{3600 - 60});
    // The clock jump leaves about 60 s of the token's 3600, which already counts as too old. The
    // third row falls due at 63 s, within these ticks, and a sign-in is posted in its place.
    Run(30);
    ASSERT_EQ(Posts(), 4u);
    EXPECT_EQ(Post(3).url, kTokenUri);
    EXPECT_FALSE(log.Contains("tok-1"));
    EXPECT_FALSE(log.Contains("PRIVATE KEY"));
    EXPECT_FALSE(log.Contains("Error"));
}

TEST_F(QuillonBigQTest, NoCredentialsSendNothingAndSayNothing) {
    services.deployment.Set("WarehouseCredentialsFile", "");
    for (const bool setting : {false, true}) {
        if (setting) services.deployment.Set("WarehouseCredentialsFile", file.string());  // named, absent
        testbed::LogCapture log(spdlog::level::warn);
        Start();
        // Long enough to pass both the 3 s and the 33 s mark, so a repeating timer that had
        // started would show.
        Run(40, 0.5);
        EXPECT_EQ(Posts(), 0u);
        for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    }
}

TEST_F(QuillonBigQTest, UnusableCredentialsAreOneLoadErrorAndNoRows) {
    // Three stages of failure: the wrong key, text that can't be decoded, and text that decrypts
    // to JSON but has no private key, e-mail or token address.
    const std::string cases[] = {
        AESCipher::AES256_encrypt(AccountJson(), "anotherKeyThatIs32BytesLong00000"),
        "not base64 at all",
        AESCipher::AES256_encrypt(R"({"type":"service_account"})", kFileKey),
    };
    for (const auto& text : cases) {
        WriteCredentials(text);
        testbed::LogCapture log;
        Start();
        Run(35, 0.5);
        EXPECT_EQ(Posts(), 0u);
        int errors = 0;
        // rfind with position 0 matches only at the start of the line, so this counts lines with
        // that prefix.
        for (const auto& line : log.Lines()) errors += line.text.rfind("QuillonBigQ Load Error ", 0) == 0;
        EXPECT_EQ(errors, 1) << text;
        EXPECT_FALSE(log.Contains("PRIVATE KEY"));
    }
}

TEST(WarehouseAuth, TokenRepliesWithoutATokenAreNone) {
    EXPECT_EQ(WarehouseAuth::ParseTokenReply(R"({"access_token":"t","expires_in":120})")->expiresInSeconds,
              120);
    // Broken JSON, a non-object, and a token that is missing, empty or not a string must all end
    // as an empty optional, not as an exception.
    for (const char* body :
         {"", "{", "[]", R"({"expires_in":5})", R"({"access_token":""})", R"({"access_token":7})"})
        EXPECT_FALSE(WarehouseAuth::ParseTokenReply(body)) << body;
}

}  // namespace
