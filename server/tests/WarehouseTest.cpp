// The warehouse endpoints as a real warehouse client meets them: a key pair made here, JWTs signed here,
// tokens exchanged and rows posted in the insertAll shape.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "RedisProcess.hpp"
#include "Warehouse.hpp"

namespace vexa {
namespace {

using nlohmann::json;

// Serves both as the configured tokenUri and as the "aud" claim; a good assertion needs the two to
// be equal.
constexpr const char* kTokenUri = "http://127.0.0.1:8650/oauth2/token";
constexpr const char* kAccount = "heartbeat@vexa-dev.iam.example";
constexpr const char* kScope = "https://www.googleapis.com/auth/bigquery";
// Project, dataset and table, in the order InsertAll takes them.
constexpr const char* kInsertPath[] = {"vexa-dev", "vexa", "UserLog"};

// Encodes as JWTs need it: the URL alphabet, with "-" and "_" for "+" and "/", and no padding. One
// byte first becomes four characters, and two remain once the "==" is dropped.
std::string B64Url(const std::string& bytes) {
    // Four characters for every three bytes begun, plus one for the zero that EVP_EncodeBlock
    // writes at the end. Four bytes need 8 + 1 = 9; the call returns 8, and the resize below drops
    // the zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

// Owns its key and frees it once, so hand it on by reference, as Jwt does.
struct KeyPair {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ~KeyPair() { EVP_PKEY_free(key); }
    std::string PublicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // `data` points into the BIO's own memory, so the text must be copied out before BIO_free.
        std::string pem(data, n);
        BIO_free(bio);
        return pem;
    }
    // Makes an RS256 signature: SHA-256 with the RSA key. EVP_DigestSign is called twice, first
    // without a buffer to learn the largest size, then to write the signature and set the size
    // really used.
    std::string Sign(const std::string& text) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t size = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
        EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        std::string sig(size, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &size,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size());
        EVP_MD_CTX_free(ctx);
        sig.resize(size);
        return sig;
    }
};

// Keeps what the service stores, as any store would: one row per insert id.
class RowStore final : public Store {
public:
    void PutProfile(const std::string&, const std::string&, const std::string&) override {}
    std::optional<std::string> GetProfile(const std::string&, const std::string&) override { return {}; }
    Standing SubmitBest(const BoardId&, const std::string&, int64_t, int64_t) override { return {}; }
    Standing AddTotal(const BoardId&, const std::string&, int64_t, const std::string&, int64_t) override {
        return {};
    }
    Standing StandingOf(const BoardId&, const std::string&) override { return {}; }
    std::vector<Entry> Top(const BoardId&, int64_t, const std::string&) override { return {}; }
    std::vector<Entry> Around(const BoardId&, const std::string&, int64_t, const std::string&) override {
        return {};
    }
    bool RecordRetention(const std::string&, const std::string&, int32_t, const std::string&) override {
        return true;
    }
    void AppendLog(const std::string&, const std::string&, int64_t) override {}
    void RecordAdRevenue(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, int64_t) override {}
    bool AppendEvents(const std::string&, const std::string&, const std::string&,
                      const std::vector<std::string>&, int64_t) override {
        return true;
    }
    std::vector<std::string> EventsOf(const std::string&, const std::string&, int64_t) override { return {}; }
    // `rows` and `ids` run in parallel. A row whose id was already seen for the same table is
    // dropped without an error, as a client's retry expects, while a row with an empty id is
    // always stored.
    void InsertRows(const std::string& table, const std::vector<std::string>& rows,
                    const std::vector<std::string>& ids) override {
        for (size_t i = 0; i < rows.size(); ++i) {
            // emplace reports false in `second` when the key is already there, so a single call
            // both tests and records the id. The table is part of the key, so the same id in
            // another table is a different row.
            if (!ids[i].empty() && !seen.emplace(table + "/" + ids[i], true).second) continue;
            stored.emplace_back(table, rows[i]);
        }
    }
    int64_t CountRows(const std::string& table) override {
        return std::count_if(stored.begin(), stored.end(), [&](const auto& r) { return r.first == table; });
    }
    // (table, row text) in order of arrival; the column test relies on the newest row being last.
    std::vector<std::pair<std::string, std::string>> stored;
    std::map<std::string, bool> seen;
};

// Holds a service with one account whose key pair is made for the test, and helpers that go the
// client's way: claims, signed JWT, token form, access token, insert. Each helper returns a new
// value, so a test can spoil one detail and leave the rest good.
class WarehouseTest : public ::testing::Test {
protected:
    // A complete, valid section with the public half of m_key. Tests that need a different service
    // change a copy of it.
    json Section() const {
        return {{"tokenUri", kTokenUri},
                {"project", kInsertPath[0]},
                {"dataset", kInsertPath[1]},
                {"table", kInsertPath[2]},
                {"tokenSecret", "0123456789abcdef0123456789abcdef-test"},
                {"serviceAccounts", {{{"clientEmail", kAccount}, {"publicKeyPem", m_key.PublicPem()}}}}};
    }
    // The hour between "iat" and "exp" is the longest life the service accepts; the table of flaws
    // below shows 3601 seconds refused.
    json Claims() const {
        return {
            {"iss", kAccount}, {"scope", kScope}, {"aud", kTokenUri}, {"iat", m_now}, {"exp", m_now + 3600}};
    }
    static std::string Jwt(const json& header, const json& claims, const KeyPair& key) {
        // The signature covers exactly this text, the two encoded parts with the dot between them,
        // not the JSON they came from.
        const std::string part = B64Url(header.dump()) + "." + B64Url(claims.dump());
        return part + "." + B64Url(key.Sign(part));
    }
    // The assertion goes in as it is, because the characters of a base64url JWT and its dots need
    // no percent-encoding.
    static std::string Form(const std::string& assertion) {
        // The grant type as clients send it, percent-encoded.
        return "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=" + assertion;
    }
    // Trades a good assertion for a token at the given service. On a refusal the expectation
    // reports the reply and the result is empty.
    std::string AccessToken(WarehouseService& service) {
        const HttpReply reply = service.Token(Form(Jwt({{"alg", "RS256"}, {"typ", "JWT"}}, Claims(), m_key)));
        EXPECT_EQ(reply.status, 200) << reply.body;
        return json::parse(reply.body).value("access_token", "");
    }
    HttpReply Insert(WarehouseService& service, const std::string& auth, const json& body) {
        return service.InsertAll(kInsertPath[0], kInsertPath[1], kInsertPath[2], auth, body.dump());
    }
    static json Row(const std::string& id, json columns) {
        return {{"insertId", id}, {"json", std::move(columns)}};
    }
    // One value for each of the table's ten columns, all as text, even the ones that look like
    // numbers; a real number is refused in Gametime.
    static json HeartbeatRow(const std::string& id) {
        return Row(id, {{"UserKey", "u1"},
                        {"Platform", "and"},
                        {"Country", "KR"},
                        {"Version", "0.1.0"},
                        {"InstallVersion", "0.1.0"},
                        {"InstallTime", "2026-12-25 10:00"},
                        {"Playday", "000"},
                        {"Gametime", "59"},
                        {"GametimeTotal", "59"},
                        {"ABType", ""}});
    }

    KeyPair m_key;
    // Seconds, set by hand. The services get a function that reads this field on each call, so
    // raising it ages the tokens already given out.
    int64_t m_now = 1'800'000'000;
    RowStore m_store;
    // Must stay the last member: its initializer calls Section(), which reads m_key, and passes on
    // m_store, and members are built in the order they are declared.
    WarehouseService m_service{m_store, Section(), [this] { return m_now; }};
};

// Sends one form per case, where the bad ones spoil an otherwise good assertion or request. The
// table fixes the status and the OAuth error together: an unknown account is 401 "invalid_client",
// a scope problem is 400 "invalid_scope", and flaws in the JWT itself are 400 "invalid_grant".
TEST_F(WarehouseTest, TokenAnswersAGoodAssertionAndRefusesEveryFlaw) {
    const KeyPair otherKey;
    const json rs256{{"alg", "RS256"}, {"typ", "JWT"}};
    // Changes a single claim of the good set; a null value removes the claim instead of sending
    // null.
    auto with = [&](const char* name, json value) {
        json c = Claims();
        if (value.is_null())
            c.erase(name);
        else
            c[name] = std::move(value);
        return c;
    };
    const std::string good = Jwt(rs256, Claims(), m_key);
    // The classic confusion: HS256 "signed" with the public key as the secret.
    const std::string pem = m_key.PublicPem();
    // This token would pass if the header were allowed to choose the algorithm, because the public
    // key would then serve as the HMAC secret. The service has to insist on RS256 whatever the
    // header says.
    const std::string hsPart = B64Url(json{{"alg", "HS256"}}.dump()) + "." + B64Url(Claims().dump());
    unsigned char mac[32];
    unsigned int macSize = 0;
    HMAC(EVP_sha256(), pem.data(), static_cast<int>(pem.size()),
         reinterpret_cast<const unsigned char*>(hsPart.data()), hsPart.size(), mac, &macSize);
    const std::string tampered = [&] {
        // The first and last dots enclose the claims. The header and the old signature stay, so
        // only the check of the signature can notice the wider scope.
        const size_t d1 = good.find('.'), d2 = good.rfind('.');
        json c = Claims();
        c["scope"] =
            "https://www.googleapis.com/auth/bigquery https://www.googleapis.com/auth/cloud-platform";
        return good.substr(0, d1) + "." + B64Url(c.dump()) + good.substr(d2);
    }();
    const struct {
        const char* what;
        std::string form;
        int status;
        const char* error;
    } cases[] = {
        {"good", Form(good), 200, ""},
        {"grant type unencoded", "grant_type=urn:ietf:params:oauth:grant-type:jwt-bearer&assertion=" + good,
         200, ""},
        {"insertdata scope",
         Form(Jwt(rs256, with("scope", "https://www.googleapis.com/auth/bigquery.insertdata"), m_key)), 200,
         ""},
        {"signed by another key", Form(Jwt(rs256, Claims(), otherKey)), 400, "invalid_grant"},
        {"payload changed after signing", Form(tampered), 400, "invalid_grant"},
        {"expired",
         Form(Jwt(
             rs256,
             [&] {
                 // Moves the issue time back as well, so that the life stays under an hour (3000 -
                 // 61 = 2939 seconds) and only the expiry can be the reason for the refusal.
                 json c = with("iat", m_now - 3000);
                 // Together with the next case this frames the allowance for clocks that differ:
                 // 30 seconds past the end still passes, 61 does not.
                 c["exp"] = m_now - 61;
                 return c;
             }(),
             m_key)),
         400, "invalid_grant"},
        {"expired within the skew",
         Form(Jwt(
             rs256,
             [&] {
                 json c = with("iat", m_now - 3000);
                 c["exp"] = m_now - 30;
                 return c;
             }(),
             m_key)),
         200, ""},
        {"issued in the future", Form(Jwt(rs256, with("iat", m_now + 120), m_key)), 400, "invalid_grant"},
        {"lives over an hour", Form(Jwt(rs256, with("exp", m_now + 3601), m_key)), 400, "invalid_grant"},
        {"exp as text", Form(Jwt(rs256, with("exp", std::to_string(m_now + 60)), m_key)), 400,
         "invalid_grant"},
        {"wrong aud", Form(Jwt(rs256, with("aud", "https://oauth2.example/token"), m_key)), 400,
         "invalid_grant"},
        {"no scope", Form(Jwt(rs256, with("scope", nullptr), m_key)), 400, "invalid_scope"},
        {"other scope", Form(Jwt(rs256, with("scope", "https://www.googleapis.com/auth/drive"), m_key)), 400,
         "invalid_scope"},
        {"unknown account", Form(Jwt(rs256, with("iss", "x@elsewhere"), m_key)), 401, "invalid_client"},
        {"alg none", Form(B64Url(json{{"alg", "none"}}.dump()) + "." + B64Url(Claims().dump()) + "."), 400,
         "invalid_grant"},
        {"alg HS256", Form(hsPart + "." + B64Url(std::string(reinterpret_cast<char*>(mac), macSize))), 400,
         "invalid_grant"},
        {"two parts", Form(B64Url(rs256.dump()) + "." + B64Url(Claims().dump())), 400, "invalid_grant"},
        {"not base64url", Form("e30.e30.a+b/"), 400, "invalid_grant"},
        {"no assertion", Form(""), 400, "invalid_request"},
        {"password grant", "grant_type=password&assertion=" + good, 400, "unsupported_grant_type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply reply = m_service.Token(c.form);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        EXPECT_EQ(reply.contentType, "application/json");
        // Refusals are parsed as well, so an error that is not JSON fails the test here.
        const json body = json::parse(reply.body);
        if (c.status == 200) {
            EXPECT_EQ(body["token_type"], "Bearer");
            EXPECT_EQ(body["expires_in"], 3600);
            EXPECT_FALSE(body.value("access_token", "").empty());
        } else {
            EXPECT_EQ(body.value("error", ""), c.error);
            // A refusal must not carry a token beside its error.
            EXPECT_FALSE(body.contains("access_token"));
        }
    }
}

// Tries one token against four services that differ in their secret or accounts, and several
// spoiled headers against the service that issued it. The scheme's name may be written in lower
// case, but the token must match to the letter.
TEST_F(WarehouseTest, EveryInsertNeedsALiveTokenOfThisServerFamily) {
    const std::string token = AccessToken(m_service);
    const json body{{"kind", "bigquery#tableDataInsertAllRequest"}, {"rows", {HeartbeatRow("a")}}};

    // Another instance with the same secret accepts the token (instances keep no state); one with
    // another secret, or a token whose account left the config, does not.
    json sameSecret = Section();
    // The other three services write here, so that the count of m_store at the end speaks for
    // m_service alone.
    RowStore otherStore;
    WarehouseService sibling(otherStore, sameSecret, [this] { return m_now; });
    json otherSecret = Section();
    otherSecret["tokenSecret"] = std::string(40, 'z');
    WarehouseService stranger(otherStore, otherSecret, [this] { return m_now; });
    // Keeps the right secret, so the token itself still verifies; the refusal can only come from
    // the missing account. Removing an account thus ends its tokens before their hour is over.
    json noAccounts = Section();
    noAccounts["serviceAccounts"] = json::array();
    WarehouseService revoked(otherStore, noAccounts, [this] { return m_now; });

    std::string forged = token;
    // Picks a character that differs from the present one, so the token is changed whatever it
    // held at this place.
    forged[8] = forged[8] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        WarehouseService* service;
        std::string auth;
        int status;
    } cases[] = {
        {"good", &m_service, "Bearer " + token, 200},
        {"lower-case scheme", &m_service, "bearer " + token, 200},
        {"sibling instance", &sibling, "Bearer " + token, 200},
        {"no header", &m_service, "", 401},
        {"no token", &m_service, "Bearer ", 401},
        {"basic auth", &m_service, "Basic " + token, 401},
        {"changed token", &m_service, "Bearer " + forged, 401},
        {"other secret", &stranger, "Bearer " + token, 401},
        {"account removed", &revoked, "Bearer " + token, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpReply reply = Insert(*c.service, c.auth, body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.status == 401) {
            EXPECT_EQ(json::parse(reply.body)["error"]["code"], 401);
        }
    }
    // Two of the accepted inserts went to m_service with the same insert id "a", so a single row
    // remains. Refused requests added none.
    EXPECT_EQ(m_store.CountRows("UserLog"), 1);

    // Exactly 3600 seconds after the issue the token is already refused; it has no allowance like
    // the one for an assertion's "exp".
    m_now += 3600;  // the token's hour is over
    EXPECT_EQ(Insert(m_service, "Bearer " + token, body).status, 401);
}

TEST_F(WarehouseTest, OnlyTheConfiguredTableTakesRows) {
    const std::string auth = "Bearer " + AccessToken(m_service);
    // The token and the body are good, so the path alone can cause the 404. Each wrong path
    // differs from the configured one in a single part.
    const std::string body = json{{"rows", {HeartbeatRow("a")}}}.dump();
    const struct {
        const char *project, *dataset, *table;
    } wrong[] = {
        {"other", "vexa", "UserLog"}, {"vexa-dev", "other", "UserLog"}, {"vexa-dev", "vexa", "EventLog"}};
    for (const auto& w : wrong) {
        SCOPED_TRACE(std::string(w.project) + "/" + w.dataset + "/" + w.table);
        const HttpReply reply = m_service.InsertAll(w.project, w.dataset, w.table, auth, body);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(json::parse(reply.body)["error"]["status"], "NOT_FOUND");
    }
    EXPECT_TRUE(m_store.stored.empty());
    // A body that is not JSON, one that is no object, one with an empty row list and one without
    // rows: each is refused as a whole with 400, not reported row by row.
    for (const char* bad : {"not json", "[]", R"({"rows":[]})", R"({"kind":"x"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(m_service.InsertAll(kInsertPath[0], kInsertPath[1], kInsertPath[2], auth, bad).status, 400);
    }
    EXPECT_TRUE(m_store.stored.empty());
}

// Sends the same five rows under three settings and follows what is stored and what is reported.
// Bad rows do not change the HTTP status, which stays 200; the client finds them by their index in
// "insertErrors".
TEST_F(WarehouseTest, BadRowsAreReportedAsBigQueryReportsThem) {
    const std::string auth = "Bearer " + AccessToken(m_service);
    // One bad row of each kind: a column the table does not have, a number where text is expected,
    // and further below a row without its "json" part.
    json unknown = HeartbeatRow("u");
    unknown["json"]["Extra"] = "x";
    json number = HeartbeatRow("n");
    number["json"]["Gametime"] = 59;
    const json rows = {HeartbeatRow("g1"), unknown, number, json{{"insertId", "x"}}, HeartbeatRow("g2")};

    // Without skipInvalidRows nothing is stored: bad rows "invalid", the good ones "stopped".
    HttpReply reply = Insert(m_service, auth, {{"rows", rows}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    json answer = json::parse(reply.body);
    EXPECT_EQ(answer["kind"], "bigquery#tableDataInsertAllResponse");
    // By index: 0 and 4 are good but held back because of the others, 1 to 3 are at fault
    // themselves.
    const char* reasons[] = {"stopped", "invalid", "invalid", "invalid", "stopped"};
    ASSERT_EQ(answer["insertErrors"].size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answer["insertErrors"][i]["index"], i);
        EXPECT_EQ(answer["insertErrors"][i]["errors"][0]["reason"], reasons[i]);
    }
    // "location" names the column at fault, so a client can tell which value to correct.
    EXPECT_EQ(answer["insertErrors"][1]["errors"][0]["location"], "Extra");
    EXPECT_EQ(answer["insertErrors"][2]["errors"][0]["location"], "Gametime");
    EXPECT_TRUE(m_store.stored.empty());

    // With it the good rows go in; with ignoreUnknownValues the extra column is dropped instead.
    reply = Insert(m_service, auth, {{"skipInvalidRows", true}, {"rows", rows}});
    answer = json::parse(reply.body);
    // Only the rows at index 1, 2 and 3 are reported now; g1 and g2 are stored and no longer
    // "stopped".
    ASSERT_EQ(answer["insertErrors"].size(), 3u);
    EXPECT_EQ(answer["insertErrors"][0]["index"], 1);
    EXPECT_EQ(m_store.CountRows("UserLog"), 2);
    reply =
        Insert(m_service, auth, {{"skipInvalidRows", true}, {"ignoreUnknownValues", true}, {"rows", rows}});
    answer = json::parse(reply.body);
    // Ignoring unknown columns rescues only the row with "Extra". The number in Gametime and the
    // row without "json" are still errors, at index 2 and 3.
    ASSERT_EQ(answer["insertErrors"].size(), 2u);
    EXPECT_EQ(answer["insertErrors"][0]["index"], 2);
    EXPECT_EQ(m_store.CountRows("UserLog"), 3);  // g1 and g2 were in already; only "u" is new

    // The stored row holds the ten columns in the table's order and nothing else.
    const auto stored = nlohmann::ordered_json::parse(m_store.stored.back().second);
    // ordered_json keeps the keys as they stand in the text, while plain json would sort them and
    // hide a wrong order. The last stored row is "u", so the comparison also shows that "Extra"
    // was left out.
    std::vector<std::string> names;
    for (const auto& [name, value] : stored.items()) names.push_back(name);
    EXPECT_EQ(names, WarehouseService::Columns());
}

TEST_F(WarehouseTest, ARepeatedInsertIdStoresOnceInTheRedisStore) {
    if (!test::RedisProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
    // The process id keeps two test runs on one machine out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vx-wh-redis-" + std::to_string(getpid()));
    {
        // Lives in an inner block, so that the service and the store are gone before the directory
        // is removed below.
        auto store = test::MakeRedisTestStore(dir.string());
        WarehouseService service(*store, Section(), [this] { return m_now; });
        const std::string auth = "Bearer " + AccessToken(service);
        const json body{{"rows", {HeartbeatRow("beat-1"), HeartbeatRow("beat-2")}}};
        // A full success has no "insertErrors" key at all, not an empty list.
        EXPECT_EQ(Insert(service, auth, body).body, R"({"kind":"bigquery#tableDataInsertAllResponse"})");
        EXPECT_EQ(Insert(service, auth, body).status, 200);  // the client's retry of a lost answer
        // Four rows were sent in two requests, and the repeated ids leave two. The retry is still
        // answered with 200, so the client stops sending.
        EXPECT_EQ(store->CountRows("UserLog"), 2);
    }
    std::filesystem::remove_all(dir);
}

// Unusable settings must throw in the constructor, so that the fault appears at the start and not
// at the first request. The cases are a text that is no key, a key file that cannot be read and a
// secret that is too short.
TEST(WarehouseConfig, UnusableKeysAndSecretsStopTheStart) {
    RowStore store;
    auto now = [] { return int64_t{0}; };
    const json cases[] = {
        {{"serviceAccounts", {{{"clientEmail", "a@b"}, {"publicKeyPem", "not a key"}}}}},
        {{"serviceAccounts", {{{"clientEmail", "a@b"}, {"publicKeyFile", "/nonexistent/key.pem"}}}}},
        {{"tokenSecret", "short"}},
    };
    for (const json& section : cases) {
        SCOPED_TRACE(section.dump());
        EXPECT_THROW(WarehouseService(store, section, now), std::invalid_argument);
    }
    // No section: the endpoints answer, and refuse.
    WarehouseService none(store, json(), now);
    // Without a section no account is known, so even a well-formed request gets a 400 and no
    // token.
    EXPECT_EQ(none.Token("grant_type=urn:ietf:params:oauth:grant-type:jwt-bearer&assertion=a.b.c").status,
              400);
    // The path and the body are unusable too, yet the answer is 401: the token is judged before
    // either of them.
    EXPECT_EQ(none.InsertAll("p", "d", "t", "Bearer x", "{}").status, 401);
}

}  // namespace
}  // namespace vexa
