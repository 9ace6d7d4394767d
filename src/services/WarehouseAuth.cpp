/*
 * Signs a service account in to the warehouse and shapes the requests that go with it. The account
 * read by ParseServiceAccount goes into SignJwt, whose token is traded at the token endpoint by
 * the caller; ParseTokenReply reads the answer, and InsertAllBody builds the post that carries a
 * row. Nothing is kept between calls, and the OpenSSL objects live no longer than the SignJwt call
 * that made them.
 */
#include "services/WarehouseAuth.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "services/Base64.hpp"

namespace WarehouseAuth {
namespace {

// These deleters let unique_ptr release the OpenSSL objects on each way out of SignJwt, including
// its throws.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// A missing field, one that is not a string and an empty string are refused alike. The message
// names the field and leaves out its value, since one of the fields is the private key.
std::string RequiredString(const nlohmann::json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || !it->is_string() || it->get<std::string>().empty())
        throw std::invalid_argument(std::string("service account has no ") + name);
    return it->get<std::string>();
}

}  // namespace

ServiceAccount ParseServiceAccount(std::string_view text) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const std::exception&) {
        // The parser's message quotes the text, which is the private key.
        throw std::invalid_argument("service account is not JSON");
    }
    // Text such as [1] is valid JSON and gets past the parser, but value() and the lookups below
    // need an object.
    if (!json.is_object()) throw std::invalid_argument("service account is not a JSON object");
    ServiceAccount account;
    // The project id is optional: when absent it stays empty. If present with another type,
    // value() throws the JSON library's own type error.
    account.projectId = json.value("project_id", std::string());
    account.privateKeyId = RequiredString(json, "private_key_id");
    account.privateKey = RequiredString(json, "private_key");
    account.clientEmail = RequiredString(json, "client_email");
    account.tokenUri = RequiredString(json, "token_uri");
    return account;
}

std::string Base64Url(std::string_view bytes) {
    // Padding goes first, then the two characters that have a meaning in URLs are swapped. One
    // byte "f" encodes as "Zg==" and comes out as "Zg".
    std::string text = Base64::Encode(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return text;
}

std::string SignJwt(const ServiceAccount& account, int64_t issuedAt) {
    // The ordered JSON type writes keys in the order given here. The kid tells the endpoint which
    // of the account's keys to check the signature with.
    nlohmann::ordered_json header{{"alg", "RS256"}, {"typ", "JWT"}, {"kid", account.privateKeyId}};
    // Both times are whole seconds: issued at 1000, the token expires at 4600.
    nlohmann::ordered_json claims{{"iss", account.clientEmail},
                                  {"scope", InsertScope},
                                  {"aud", account.tokenUri},
                                  {"iat", issuedAt},
                                  {"exp", issuedAt + TokenLifetimeSeconds}};
    // The signature covers exactly these encoded characters, so the same string is signed and then
    // returned in front of the signature.
    const std::string signingInput = Base64Url(header.dump()) + "." + Base64Url(claims.dump());

    // BIO_new_mem_buf takes its length as an int and treats a negative one as "read up to the
    // NUL", so a size that does not fit must not reach the cast.
    if (account.privateKey.size() > static_cast<size_t>(INT_MAX))
        throw std::invalid_argument("key too large");
    // The BIO reads the account's string in place without copying it; the string has to stay
    // unchanged while the BIO lives.
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(account.privateKey.data(), static_cast<int>(account.privateKey.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                                               : nullptr);
    // A failed PEM read leaves entries in OpenSSL's per-thread error queue, where later OpenSSL
    // code on this thread could take them for its own.
    ERR_clear_error();
    if (!key) throw std::invalid_argument("service account key is not a PEM private key");
    // RS256 means an RSA signature. An EC key would also load from PEM, but its signature would
    // not match the algorithm the header states.
    if (!EVP_PKEY_is_a(key.get(), "RSA")) throw std::invalid_argument("service account key is not RSA");

    std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(signingInput.data());
    // With a null output buffer EVP_DigestSign signs nothing and reports the room a signature
    // needs, 256 bytes for a 2048-bit key.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, data, signingInput.size()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("cannot sign the token");
    }
    std::vector<unsigned char> signature(length);
    // Here length goes in as the buffer's capacity and comes back as the bytes written, which is
    // why the return uses length and not the vector's size.
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, data, signingInput.size()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("cannot sign the token");
    }
    return signingInput + "." +
           Base64Url({reinterpret_cast<const char*>(signature.data()), static_cast<size_t>(length)});
}

std::optional<AccessToken> ParseTokenReply(std::string_view body) {
    try {
        const auto json = nlohmann::json::parse(body);
        if (!json.is_object()) return std::nullopt;
        const auto token = json.find("access_token");
        if (token == json.end() || !token->is_string() || token->get<std::string>().empty())
            return std::nullopt;
        // The lifetime starts at an hour and stays so when expires_in is absent or not a JSON
        // number, for instance the string "3599".
        AccessToken result{token->get<std::string>(), TokenLifetimeSeconds};
        if (const auto expires = json.find("expires_in"); expires != json.end() && expires->is_number())
            result.expiresInSeconds = expires->get<int64_t>();
        return result;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string InsertAllBody(const nlohmann::ordered_json& row, const std::string& insertId) {
    // array() keeps the single row inside a list, as the insertAll shape wants. BigQuery uses
    // insertId to drop repeats on a best-effort basis, so a retry should carry the same id.
    nlohmann::ordered_json body{
        {"kind", "bigquery#tableDataInsertAllRequest"},
        {"rows", nlohmann::ordered_json::array({{{"insertId", insertId}, {"json", row}}})}};
    // The -1 writes compact JSON on one line. The replace handler turns invalid UTF-8 in a row
    // into the replacement character, where the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace WarehouseAuth
