/*
 * Answers two HTTP calls shaped like Google's: an OAuth exchange of a service account's signed JWT
 * for an access token, and a BigQuery-style insertAll that writes rows to the store. Token checks
 * the JWT against the account's public key and hands out a token sealed with an HMAC; InsertAll
 * takes that token back, recomputes the HMAC and then validates the rows. Issued tokens are not
 * stored, so m_secret is what ties the two calls together. The constructor reads the settings,
 * keys and secret, and both calls only read them afterwards.
 */
#include "Warehouse.hpp"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vexa {
namespace {

constexpr const char* kGrantType = "urn:ietf:params:oauth:grant-type:jwt-bearer";
constexpr const char* kTokenPrefix = "vxw1.";
// Longest lifetime a client may claim between iat and exp; exactly 3600 seconds still passes.
constexpr int64_t kMaxAssertionSeconds = 3600;
constexpr size_t kMaxRowsPerInsert = 10000;
constexpr size_t kMaxInsertIdLength = 128;

// Lets unique_ptr own an OpenSSL key, so each early return or throw still frees it.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// Encodes without padding: one leftover byte gives two characters, two leftover bytes give three.
// The single byte 0xFF becomes v = 0xFF0000, whose top two 6-bit groups are 63 and 48, so the text
// is "_w". Empty input gives an empty string.
std::string Base64Url(const unsigned char* data, size_t size) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < size; i += 3) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
    }
    if (size - i == 1) {
        const uint32_t v = data[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (size - i == 2) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

std::string Base64Url(const std::string& text) {
    return Base64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Strict: only the URL alphabet, padding allowed at the end only; false on anything else.
bool FromBase64Url(const std::string& text, std::string& out) {
    std::string_view in = text;
    while (!in.empty() && in.back() == '=') in.remove_suffix(1);
    // One character left over carries only 6 bits, too few for a byte, so no valid encoding has
    // this length.
    if (in.size() % 4 == 1) return false;
    out.clear();
    // acc collects 6 bits per character and bits counts those not yet written out. For "_w", 63
    // then 48 give acc = 4080 with 12 bits; shifting right by 4 yields 255, and the 4 spare bits
    // are dropped. Older bits falling off the top of acc do no harm, since only the lowest 12 are
    // ever read.
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return true;
}

// Decodes form encoding: '+' is a space and %XX a byte. A '%' without two hex digits after it
// stays as written, so "%4" comes out unchanged and stoi is never given text it would throw on.
std::string PercentDecode(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%' && i + 2 < in.size() &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(in.substr(i + 1, 2)), nullptr, 16));
            // Skips the two hex digits; the loop's own ++i steps over the '%'.
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Returns the first field with this name, comparing names after decoding. A missing field and an
// empty one both give "", so callers cannot tell them apart.
std::string FormField(const std::string& body, const std::string& name) {
    std::string_view rest = body;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        // With no '&' left, amp is npos and substr takes the whole remainder; the break below then
        // ends the loop.
        const std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (PercentDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return {};
}

// Errors of the token endpoint use OAuth's flat shape, while InsertAll answers with the nested one
// of ApiError.
HttpReply OAuthError(int status, const std::string& error, const std::string& description) {
    nlohmann::ordered_json body{{"error", error}, {"error_description", description}};
    return {status, "application/json", body.dump()};
}

// The error shape of Google's APIs.
HttpReply ApiError(int status, const std::string& apiStatus, const std::string& reason,
                   const std::string& message) {
    nlohmann::ordered_json body{
        {"error",
         {{"code", status},
          {"message", message},
          {"errors", {{{"message", message}, {"domain", "global"}, {"reason", reason}}}},
          {"status", apiStatus}}}};
    return {status, "application/json", body.dump()};
}

// Accepts a PEM public key or a PEM certificate and returns null for anything unreadable, not RSA
// or shorter than 2048 bits. The constructor turns null into a startup error.
std::unique_ptr<EVP_PKEY, PkeyFree> ReadPublicKey(const std::string& pem) {
    // The BIO reads straight from pem without copying it, so pem has to outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (!bio) return nullptr;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) {
        // Service accounts also publish their keys as certificates.
        BIO_reset(bio.get());
        // The failed first attempt has already consumed the buffer, hence the reset above.
        // X509_get_pubkey returns a reference of its own, so the key stays valid after the
        // certificate is freed.
        std::unique_ptr<X509, decltype(&X509_free)> cert(
            PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), &X509_free);
        if (cert) key.reset(X509_get_pubkey(cert.get()));
    }
    if (key && (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key.get()) < 2048))
        key.reset();
    return key;
}

// Checks an RSA signature over SHA-256 of signedPart. OpenSSL answers 1 for a match, 0 for a
// mismatch and may answer negative on errors, so the result is compared with 1 and not used as a
// boolean.
bool VerifyRs256(EVP_PKEY* key, const std::string& signedPart, const std::string& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(signedPart.data()),
                            signedPart.size()) == 1;
}

// Returns the 32 raw bytes of the MAC, not text; IssueToken encodes them and AccountOfToken
// compares them undecorated.
std::string HmacSha256(const std::string& key, const std::string& data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &size);
    return std::string(reinterpret_cast<char*>(mac), size);
}

// Throws when the generator fails, so no secret or nonce is ever made from the zero-filled buffer.
std::string RandomBytes(size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("warehouse: no random bytes");
    return out;
}

// A scope claim is a list separated by spaces; one word containing "bigquery" is enough, such as
// "bigquery.insertdata".
bool ScopeNamesBigQuery(const std::string& scope) {
    std::istringstream words(scope);
    std::string word;
    while (words >> word)
        if (word.find("bigquery") != std::string::npos) return true;
    return false;
}

}  // namespace

// One configured service account. The key is never null once the account is in m_accounts, because
// the constructor throws first.
struct WarehouseService::Account {
    std::string clientEmail;
    std::unique_ptr<EVP_PKEY, PkeyFree> key;
};

// The whole schema: InsertAll refuses or skips other names, takes string values only, and writes
// the fields in this order.
const std::vector<std::string>& WarehouseService::Columns() {
    static const std::vector<std::string> columns{"UserKey",        "Platform",    "Country", "Version",
                                                  "InstallVersion", "InstallTime", "Playday", "Gametime",
                                                  "GametimeTotal",  "ABType"};
    return columns;
}

// Reads the settings once and throws on a bad secret or account, so a misconfigured service fails
// at startup and not at the first request. A section that is not an object counts as empty, which
// leaves no table and no accounts.
WarehouseService::WarehouseService(Store& store, const nlohmann::json& section,
                                   std::function<int64_t()> nowSeconds)
    : m_store(store), m_now(std::move(nowSeconds)) {
    const nlohmann::json s = section.is_object() ? section : nlohmann::json::object();
    m_tokenUri = s.value("tokenUri", "");
    m_project = s.value("project", "");
    m_dataset = s.value("dataset", "");
    m_table = s.value("table", "");
    // Out-of-range settings are pulled to the nearest limit without an error: tokenSeconds 10
    // becomes 60, and 86400 becomes 3600.
    m_tokenSeconds = std::clamp<int64_t>(s.value("tokenSeconds", int64_t{3600}), 60, 3600);
    m_skewSeconds = std::clamp<int64_t>(s.value("clockSkewSeconds", int64_t{60}), 0, 300);
    m_secret = s.value("tokenSecret", "");
    if (m_secret.empty()) {
        // Without a configured secret each instance makes its own, so tokens stop working after a
        // restart and are not accepted by another instance. Sharing tokens needs the same
        // tokenSecret everywhere.
        m_secret = RandomBytes(32);
    } else if (m_secret.size() < 32) {
        throw std::invalid_argument("warehouse: tokenSecret needs at least 32 characters");
    }
    if (const auto accounts = s.find("serviceAccounts"); accounts != s.end() && accounts->is_array()) {
        for (const auto& a : *accounts) {
            auto account = std::make_unique<Account>();
            account->clientEmail = a.value("clientEmail", "");
            std::string pem = a.value("publicKeyPem", "");
            // An inline key wins; publicKeyFile is read only when publicKeyPem is empty.
            if (pem.empty()) {
                const std::string path = a.value("publicKeyFile", "");
                std::ifstream in(path, std::ios::binary);
                if (path.empty() || !in)
                    throw std::invalid_argument("warehouse: cannot read the public key of " +
                                                account->clientEmail);
                pem.assign(std::istreambuf_iterator<char>(in), {});
            }
            account->key = ReadPublicKey(pem);
            if (account->clientEmail.empty() || !account->key)
                throw std::invalid_argument(
                    "warehouse: account \"" + account->clientEmail +
                    "\" needs a clientEmail and an RSA public key of 2048 bits or more");
            m_accounts.push_back(std::move(account));
        }
    }
}

// Defined here because destroying the accounts needs the complete Account type, which exists only
// in this source file.
WarehouseService::~WarehouseService() = default;

// Exact, case-sensitive match; null when unknown. The pointer belongs to m_accounts.
const WarehouseService::Account* WarehouseService::FindAccount(const std::string& clientEmail) const {
    for (const auto& a : m_accounts)
        if (a->clientEmail == clientEmail) return a.get();
    return nullptr;
}

// Builds "vxw1." + payload + "." + MAC, both parts in base64url. The MAC covers the prefix too, so
// changing any of it breaks the token. The random nonce makes two tokens of one account with the
// same expiry differ.
std::string WarehouseService::IssueToken(const std::string& account, int64_t expiresAt) const {
    const std::string nonce = RandomBytes(16);
    const nlohmann::json payload{{"a", account}, {"e", expiresAt}, {"n", Base64Url(nonce)}};
    const std::string body = kTokenPrefix + Base64Url(payload.dump());
    return body + "." + Base64Url(HmacSha256(m_secret, body));
}

// Returns the account a token was issued to, or "" when it is malformed, altered, expired or names
// an account no longer configured. The MAC is checked before the payload is decoded, so the JSON
// parser sees only text this secret has signed.
std::string WarehouseService::AccountOfToken(const std::string& token) const {
    // The last dot must lie beyond the prefix's own. In "vxw1.abc" it is at index 4, below the
    // prefix length 5, so the token is refused; otherwise the substr that strips the prefix would
    // start past the end of body and throw.
    const size_t dot = token.rfind('.');
    if (token.rfind(kTokenPrefix, 0) != 0 || dot == std::string::npos ||
        dot < std::char_traits<char>::length(kTokenPrefix))
        return {};
    const std::string body = token.substr(0, dot);
    std::string mac;
    if (!FromBase64Url(token.substr(dot + 1), mac)) return {};
    const std::string expected = HmacSha256(m_secret, body);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, which gives no hint about the
    // right MAC. It reads equally many bytes from both sides, so the sizes are compared first.
    if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), mac.size()) != 0)
        return {};
    std::string payloadText;
    if (!FromBase64Url(body.substr(std::char_traits<char>::length(kTokenPrefix)), payloadText)) return {};
    // With exceptions off, bad JSON gives a discarded value that fails is_object. The contains
    // checks must precede the lookups, because operator[] on a const object requires the key to
    // exist.
    const nlohmann::json payload = nlohmann::json::parse(payloadText, nullptr, false);
    if (!payload.is_object() || !payload.contains("a") || !payload["a"].is_string() ||
        !payload.contains("e") || !payload["e"].is_number_integer())
        return {};
    // The expiry second itself is already too late, and no clock skew is granted, since this
    // server set the time.
    if (payload["e"].get<int64_t>() <= m_now()) return {};
    const std::string account = payload["a"].get<std::string>();
    return FindAccount(account) ? account : std::string();
}

// Exchanges a signed assertion for an access token. The issuer is read before the signature is
// verified, but only to choose the key; the other claims are examined after the signature holds.
HttpReply WarehouseService::Token(const std::string& formBody) {
    if (FormField(formBody, "grant_type") != kGrantType)
        return OAuthError(400, "unsupported_grant_type", "grant_type must be " + std::string(kGrantType));
    const std::string assertion = FormField(formBody, "assertion");
    if (assertion.empty()) return OAuthError(400, "invalid_request", "assertion missing");

    const size_t dot1 = assertion.find('.');
    // Exactly two dots are required: header, claims and signature. If the first is missing, npos
    // is passed on so one test covers both cases.
    const size_t dot2 = dot1 == std::string::npos ? dot1 : assertion.find('.', dot1 + 1);
    if (dot2 == std::string::npos || assertion.find('.', dot2 + 1) != std::string::npos)
        return OAuthError(400, "invalid_grant", "assertion is not a signed JWT");
    std::string headerText, claimsText, signature;
    if (!FromBase64Url(assertion.substr(0, dot1), headerText) ||
        !FromBase64Url(assertion.substr(dot1 + 1, dot2 - dot1 - 1), claimsText) ||
        !FromBase64Url(assertion.substr(dot2 + 1), signature))
        return OAuthError(400, "invalid_grant", "assertion is not base64url");
    const nlohmann::json header = nlohmann::json::parse(headerText, nullptr, false);
    const nlohmann::json claims = nlohmann::json::parse(claimsText, nullptr, false);
    if (!header.is_object() || !claims.is_object())
        return OAuthError(400, "invalid_grant", "assertion is not JSON");
    // Only RS256: "none" or an HMAC alg would let a public key sign.
    if (!header.contains("alg") || header["alg"] != "RS256")
        return OAuthError(400, "invalid_grant", "only RS256 assertions are accepted");

    // A missing or non-string iss becomes "", which matches no account, since the constructor
    // refuses an empty clientEmail.
    const std::string iss =
        claims.contains("iss") && claims["iss"].is_string() ? claims["iss"].get<std::string>() : "";
    const Account* account = FindAccount(iss);
    if (!account) return OAuthError(401, "invalid_client", "unknown service account");
    // The signature covers the encoded text up to the second dot as it was received; JSON decoded
    // and written again might differ in bytes.
    if (!VerifyRs256(account->key.get(), assertion.substr(0, dot2), signature))
        return OAuthError(400, "invalid_grant", "Invalid JWT Signature.");

    if (!claims.contains("aud") || !claims["aud"].is_string() || claims["aud"] != m_tokenUri)
        return OAuthError(400, "invalid_grant", "Invalid JWT: aud is not the token URI");
    // Only integers pass, so a time written as a fraction is refused and the conversions below
    // read whole seconds.
    if (!claims.contains("iat") || !claims["iat"].is_number_integer() || !claims.contains("exp") ||
        !claims["exp"].is_number_integer())
        return OAuthError(400, "invalid_grant", "Invalid JWT: iat and exp are required");
    const int64_t iat = claims["iat"].get<int64_t>();
    const int64_t exp = claims["exp"].get<int64_t>();
    const int64_t now = m_now();
    // Skew widens the window at both ends: with now 1000 and skew 60, iat may be up to 1060 and
    // exp must be above 940. The claimed lifetime gets no such allowance.
    if (iat > now + m_skewSeconds || exp <= now - m_skewSeconds || exp <= iat ||
        exp - iat > kMaxAssertionSeconds)
        return OAuthError(
            400, "invalid_grant",
            "Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable timeframe");
    if (!claims.contains("scope") || !claims["scope"].is_string() ||
        !ScopeNamesBigQuery(claims["scope"].get<std::string>()))
        return OAuthError(400, "invalid_scope", "scope must name bigquery");

    // The expiry inside the token and expires_in come from the same m_tokenSeconds, so the client
    // learns the real lifetime.
    nlohmann::ordered_json reply{{"access_token", IssueToken(account->clientEmail, now + m_tokenSeconds)},
                                 {"expires_in", m_tokenSeconds},
                                 {"token_type", "Bearer"}};
    return {200, "application/json", reply.dump()};
}

// Checks the token first, then the table, then the request and its rows, so a caller without a
// valid token gets 401 whether or not the table exists. Refused rows are reported inside a 200
// reply, so a client has to look at insertErrors and not only at the status.
HttpReply WarehouseService::InsertAll(const std::string& project, const std::string& dataset,
                                      const std::string& table, const std::string& authorizationHeader,
                                      const std::string& jsonBody) {
    std::string token;
    // The scheme name matches in any letter case. A header of exactly "Bearer " leaves the token
    // empty and is answered with "required".
    if (authorizationHeader.size() > 7 && strncasecmp(authorizationHeader.c_str(), "Bearer ", 7) == 0)
        token = authorizationHeader.substr(7);
    while (!token.empty() && token.front() == ' ') token.erase(0, 1);
    while (!token.empty() && token.back() == ' ') token.pop_back();
    if (token.empty() || AccountOfToken(token).empty())
        return ApiError(401, "UNAUTHENTICATED", token.empty() ? "required" : "authError",
                        "Request had invalid authentication credentials. Expected OAuth 2 access token.");
    // An empty m_table means no table is configured, so each request ends here.
    if (m_table.empty() || project != m_project || dataset != m_dataset || table != m_table)
        return ApiError(404, "NOT_FOUND", "notFound",
                        "Not found: Table " + project + ":" + dataset + "." + table);

    const nlohmann::json request = nlohmann::json::parse(jsonBody, nullptr, false);
    if (!request.is_object()) return ApiError(400, "INVALID_ARGUMENT", "parseError", "Parse Error");
    const auto rows = request.find("rows");
    if (rows == request.end() || !rows->is_array() || rows->empty())
        return ApiError(400, "INVALID_ARGUMENT", "invalid", "No rows present in the request.");
    if (rows->size() > kMaxRowsPerInsert)
        return ApiError(400, "INVALID_ARGUMENT", "invalid", "Too many rows present in the request.");
    const bool skipInvalid = request.value("skipInvalidRows", false) == true;
    const bool ignoreUnknown = request.value("ignoreUnknownValues", false) == true;

    const auto& columns = Columns();
    std::vector<std::string> goodRows, goodIds;
    // goodIndex keeps each accepted row's position in the request, which differs from its position
    // in goodRows once a row has been refused.
    std::vector<size_t> goodIndex;
    nlohmann::ordered_json insertErrors = nlohmann::ordered_json::array();
    // Records one refused row under its position in the request; location names the offending
    // column, or is empty when the row as a whole is wrong.
    auto refuse = [&](size_t index, const std::string& location, const std::string& message) {
        insertErrors.push_back(
            {{"index", index},
             {"errors",
              {{{"reason", "invalid"}, {"location", location}, {"debugInfo", ""}, {"message", message}}}}});
    };
    for (size_t i = 0; i < rows->size(); ++i) {
        const nlohmann::json& row = (*rows)[i];
        const auto json = row.is_object() ? row.find("json") : row.end();
        if (!row.is_object() || json == row.end() || !json->is_object()) {
            refuse(i, "", "Row is not a JSON object with a json member.");
            continue;
        }
        // Stays "" when the id is absent or null, and the store then does not recognise a repeat
        // of this row.
        std::string insertId;
        if (const auto id = row.find("insertId"); id != row.end() && !id->is_null()) {
            if (!id->is_string() || id->get<std::string>().size() > kMaxInsertIdLength) {
                refuse(i, "insertId", "insertId must be a string of at most 128 characters.");
                continue;
            }
            insertId = id->get<std::string>();
        }
        nlohmann::ordered_json stored = nlohmann::ordered_json::object();
        std::string badField, badMessage;
        for (const auto& [name, value] : json->items()) {
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) {
                // An unknown field is left out silently here, and the rest of the row is still
                // checked.
                if (ignoreUnknown) continue;
                badField = name;
                badMessage = "no such field: " + name + ".";
                break;
            }
            // A null counts as an absent value: the row is accepted and the column is missing from
            // the stored object.
            if (value.is_null()) continue;
            if (!value.is_string()) {
                badField = name;
                badMessage = "Cannot convert value to string.";
                break;
            }
        }
        if (!badField.empty()) {
            refuse(i, badField, badMessage);
            continue;
        }
        // Kept in the table's column order, whatever order the client wrote.
        for (const std::string& column : columns)
            if (const auto v = json->find(column); v != json->end() && v->is_string()) stored[column] = *v;
        // These three lists grow together, which keeps goodRows and goodIds the same length, as
        // InsertRows requires.
        goodRows.push_back(stored.dump());
        goodIds.push_back(insertId);
        goodIndex.push_back(i);
    }
    // One bad row stops the whole request unless skipInvalidRows is set. If row 1 of three is bad,
    // it is reported as invalid and rows 0 and 2 as stopped; with the flag, rows 0 and 2 are
    // stored and only row 1 is reported.
    if (!insertErrors.empty() && !skipInvalid) {
        // BigQuery stores nothing then, and names every good row as stopped.
        for (size_t i : goodIndex)
            insertErrors.push_back(
                {{"index", i},
                 {"errors",
                  {{{"reason", "stopped"}, {"location", ""}, {"debugInfo", ""}, {"message", ""}}}}});
        // The stopped rows were appended after the invalid ones, so sorting restores request
        // order. Each index occurs once, which leaves no ties.
        std::sort(insertErrors.begin(), insertErrors.end(),
                  [](const auto& a, const auto& b) { return a["index"] < b["index"]; });
        goodRows.clear();
    }
    if (!goodRows.empty()) {
        try {
            m_store.InsertRows(m_table, goodRows, goodIds);
        } catch (const StoreError&) {
            // A storage failure becomes a 503, and a client can send the same rows again: those
            // with an insertId are not stored twice.
            return ApiError(503, "UNAVAILABLE", "backendError", "The service is currently unavailable.");
        }
    }
    nlohmann::ordered_json reply{{"kind", "bigquery#tableDataInsertAllResponse"}};
    // The member is added only when there is something to report, so its absence means every row
    // was accepted.
    if (!insertErrors.empty()) reply["insertErrors"] = insertErrors;
    return {200, "application/json", reply.dump()};
}

}  // namespace vexa
