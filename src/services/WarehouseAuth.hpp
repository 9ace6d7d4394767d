// The warehouse's service-account sign-in, as real warehouse clients do it: the client signs a JSON
// Web Token (RS256) with the account's private key, trades it at the account's token_uri for a
// bearer token, and posts rows in the insertAll shape with that token.
//
// Nothing here talks to the network or logs; everything that fails throws std::exception with a
// message that never holds key material or a token.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace WarehouseAuth {

inline constexpr const char* InsertScope = "https://www.googleapis.com/auth/bigquery.insertdata";
inline constexpr const char* JwtGrantType = "urn:ietf:params:oauth:grant-type:jwt-bearer";
inline constexpr int64_t TokenLifetimeSeconds = 3600;

struct ServiceAccount {
    std::string projectId;
    std::string privateKeyId;
    std::string privateKey;  // PEM
    std::string clientEmail;
    std::string tokenUri;
};

// The credentials JSON (type "service_account"); throws when a field the sign-in needs is missing.
ServiceAccount ParseServiceAccount(std::string_view json);

// Base64 with the URL alphabet and no padding, as tokens carry it.
std::string Base64Url(std::string_view bytes);

// header.claims.signature, issued at `issuedAt` (seconds since 1970, UTC) for an hour.
std::string SignJwt(const ServiceAccount& account, int64_t issuedAt);

struct AccessToken {
    std::string token;
    int64_t expiresInSeconds = 0;
};
// The token endpoint's JSON reply; none when it holds no bearer token.
std::optional<AccessToken> ParseTokenReply(std::string_view body);

// {"kind":"bigquery#tableDataInsertAllRequest","rows":[{"insertId":..,"json":row}]}
std::string InsertAllBody(const nlohmann::ordered_json& row, const std::string& insertId);

}  // namespace WarehouseAuth
