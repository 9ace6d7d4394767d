// The server's settings, read once from the JSON file given with --config (server/config/example.json
// documents every member). Unknown members are kept: `Raw` is the whole file, so services built beside
// this one read their own sections from it.
//
// Rules: every game has a code, a 32-byte payload key and a minimum version; a bad file is refused at
// start-up with a message that names the member, never half used. Keys are never logged.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa {

struct GameSettings {
    std::string Code;
    std::string AesKey;
    std::string MinVersion;   // "" or "0": no update ever needed
    int PayloadEncoding = 1;  // 1 AES under AesKey, 0 Base64
};

struct CountryRule {
    uint32_t Network = 0;  // IPv4, host order
    uint32_t Mask = 0;
    std::string Country;
};

struct BucketSettings {
    double PerSecond = 20;
    double Burst = 100;
};

struct ServerLimits {
    size_t MaxBodyBytes = 64 * 1024;
    int ReadTimeoutSeconds = 5;
    int WriteTimeoutSeconds = 5;
    int KeepAliveSeconds = 5;
    size_t KeepAliveMaxCount = 100;
    size_t MinWorkers = 8;
    size_t MaxWorkers = 1024;
    int64_t MaxScore = 100'000'000;
    int64_t MaxTotal = 10'000'000;  // one game's contribution to an all-time board
    size_t MaxNameCodePoints = 24;
    size_t MaxLogBytes = 4096;
    size_t MaxEventBatchBytes = 32 * 1024;  // the events of one /sendEvents, as JSON text
    size_t MaxEventsPerBatch = 500;
    int64_t MaxListRows = 100;
    BucketSettings PerAddress{50, 200};
    BucketSettings PerUser{10, 60};
    size_t MaxTrackedKeys = 100'000;
};

// The score checks (section "scoreCheck"; off when the section is missing or "enabled" is false).
struct ScoreCheckSettings {
    bool Enabled = false;
    int64_t TopRows = 100;             // a new best that would rank this high needs a replay
    bool ShowPending = true;           // pending scores listed with the mark; false: hidden until verified
    int64_t MaxPendingSeconds = 3600;  // a check still undecided this long after its submission is rejected
    size_t MaxReplayBase64 = 512 * 1024;  // a larger field counts as no replay
    // Per replay, in the verifier's child process: CPU time cpuSeconds + cpuSecondsPer100s for each
    // 100 s of recorded game, wall time twice that plus wallSeconds.
    double CpuSeconds = 20;
    double CpuSecondsPer100s = 2;
    int64_t MemoryMegabytes = 1024;
    double WallSeconds = 30;
    // A check taken and not touched for this long goes to another verifier (a running one touches its
    // check every third of this).
    int64_t ClaimIdleSeconds = 60;
};

struct ServerConfig {
    std::map<std::string, GameSettings> Games;
    // The game the game-services paths answer for when a request names none (gameInitCheck has no
    // game field; the address it is sent to stands for the game).
    std::string DefaultGame;
    std::string DefaultCountry = "KR";
    std::vector<CountryRule> Countries;
    bool TrustForwardedFor = false;  // behind haproxy: the client address is X-Forwarded-For's last hop
    ServerLimits Limits;
    ScoreCheckSettings ScoreCheck;
    nlohmann::json Raw = nlohmann::json::object();

    const GameSettings* FindGame(const std::string& code) const;
    std::string CountryOf(const std::string& address) const;
};

// Throws std::runtime_error naming the member that is wrong.
ServerConfig ParseConfig(const nlohmann::json& json);
ServerConfig LoadConfigFile(const std::string& path);

}  // namespace vexa
