// The game-services protocol: what each request path means, which boards it touches, what it answers.
//
// `Handle` takes a request already read off the socket (path, form body, client address) and answers a
// status and a body; it knows nothing of HTTP connections, so the HTTP front (HttpFront) and the tests
// drive the same code. Replies are "&"-joined text whose first field is "1" (success) or "0" (refused:
// an unknown game, an implausible score). A request that cannot be read (a bad form, Base64, cipher
// text, UTF-8, a missing field) is answered 400 and stores nothing; too many requests 429; a store
// that cannot be reached 503. Payloads are answered AES-encrypted under the game's key unless the game
// is set to Base64 or the form carries "encoding=0".
//
// Safe from several threads at once: the only state is the store (itself thread-safe) and the rate
// limiters. Never logs a key, a payload or a body.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Config.hpp"
#include "RateLimiter.hpp"
#include "RemoteConfig.hpp"
#include "ScoreCheck.hpp"
#include "Store.hpp"

namespace vexa {

struct Reply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "text/plain; charset=utf-8";
};

struct Profile {
    std::string UserName;
    std::string CountryCode;
    std::string Json;  // as stored and listed: {"UserName":...,"CountryCode":...}, no "&" left raw
};

// Decrypted profile text → the cleaned profile; none when it is not a JSON object of strings in valid
// UTF-8 or the country is not two letters, "ETC" or "".
std::optional<Profile> ParseProfile(std::string_view json, size_t maxNameCodePoints);

class GameServices {
public:
    GameServices(const ServerConfig& config, Store& store, std::function<int64_t()> nowMillis = {});

    Reply Handle(std::string_view path, std::string_view body, const std::string& clientAddress);

    // Answers "/remoteconfig" (the game's four remote settings) from `remoteConfig`, which must
    // outlive this object; without one that path answers 404.
    void SetRemoteConfig(const RemoteConfigService* remoteConfig) { m_remoteConfig = remoteConfig; }

    // The paths Handle answers, each with a leading "/".
    static const std::vector<std::string>& Paths();

private:
    const ServerConfig& m_config;
    Store& m_store;
    std::optional<ScoreChecks> m_checks;  // when the config turns score checks on and the store keeps them
    std::function<int64_t()> m_nowMillis;
    RateLimiter m_perAddress;
    RateLimiter m_perUser;
    const RemoteConfigService* m_remoteConfig = nullptr;
};

}  // namespace vexa
