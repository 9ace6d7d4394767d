// The warehouse endpoints: the server half of the OAuth2 service-account flow that warehouse clients
// use, and the BigQuery tabledata.insertAll call that stores the game's heartbeat rows.
//
// Routes: POST /oauth2/token (Token) and
// POST /bigquery/v2/projects/{project}/datasets/{dataset}/tables/{table}/insertAll (InsertAll).
//
// Token takes the form grant_type=urn:ietf:params:oauth:grant-type:jwt-bearer&assertion=JWT. The JWT
// must be RS256 (no other alg), signed by the private key of a registered service account, with
// iss = that account's client_email, aud = the configured token URI, a scope naming bigquery,
// iat no later than now + skew, exp after now - skew and exp - iat at most 3600 s. The answer is
// {"access_token","token_type":"Bearer","expires_in"}; refusals are OAuth errors: 400
// unsupported_grant_type / invalid_request / invalid_grant, 401 invalid_client for an unknown account.
//
// Access tokens are self-contained, so any instance accepts a token another instance issued and no
// store keeps them: "vxw1." + base64url(JSON {account, expiry, random nonce}) + "." + base64url of its
// HMAC-SHA256 under the config's tokenSecret. Several instances must share that secret; without one
// each process draws its own and its tokens work on that process only. A token stops working when it
// expires or its account leaves the config.
//
// InsertAll checks the Bearer token on every call (401), the project/dataset/table against the config
// (404), and each row: only the ten string columns of the heartbeat row. Answers as BigQuery does: 200
// {"kind":"bigquery#tableDataInsertAllResponse"} with "insertErrors" for refused rows; without
// skipInvalidRows one bad row stops the whole request (the others are reported "stopped"), with it the
// good rows are stored. Unknown columns are refused unless ignoreUnknownValues. Rows reach
// Store::InsertRows under the table's name with their insertId, so a repeated insertId stores nothing.
//
// Config section:
//   {"tokenUri": "http://127.0.0.1:8650/oauth2/token", "project": "vexa-dev", "dataset": "vexa",
//    "table": "UserLog", "tokenSecret": "<32+ random characters>", "tokenSeconds": 3600,
//    "clockSkewSeconds": 60,
//    "serviceAccounts": [{"clientEmail": "dev@vexa-dev.iam.example", "publicKeyFile": "dev.pub.pem"}]}
// An account gives its key as "publicKeyFile" (a path) or "publicKeyPem" (the text): an RSA public key
// of at least 2048 bits, or an X.509 certificate holding one. The constructor throws
// std::invalid_argument on an unreadable key or a tokenSecret shorter than 32 characters.
// Safe from several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "HttpReply.hpp"
#include "Store.hpp"

namespace vexa {

class WarehouseService {
public:
    WarehouseService(Store& store, const nlohmann::json& section, std::function<int64_t()> nowSeconds);
    ~WarehouseService();
    WarehouseService(const WarehouseService&) = delete;
    WarehouseService& operator=(const WarehouseService&) = delete;

    HttpReply Token(const std::string& formBody);
    HttpReply InsertAll(const std::string& project, const std::string& dataset, const std::string& table,
                        const std::string& authorizationHeader, const std::string& jsonBody);

    // The heartbeat row's columns, in their order.
    static const std::vector<std::string>& Columns();

private:
    struct Account;
    // The account a valid access token was issued to, or "" when the token is not valid now.
    std::string AccountOfToken(const std::string& token) const;
    std::string IssueToken(const std::string& account, int64_t expiresAt) const;
    const Account* FindAccount(const std::string& clientEmail) const;

    Store& m_store;
    std::function<int64_t()> m_now;
    std::string m_tokenUri;
    std::string m_project;
    std::string m_dataset;
    std::string m_table;
    std::string m_secret;
    int64_t m_tokenSeconds = 3600;
    int64_t m_skewSeconds = 60;
    std::vector<std::unique_ptr<Account>> m_accounts;
};

}  // namespace vexa
