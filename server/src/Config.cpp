/*
 * Builds the server's settings from one JSON document and answers lookups on them. LoadConfigFile
 * hands the parsed file to ParseConfig, which lays the given values over the defaults and checks
 * the result section by section. The first problem throws a std::runtime_error that names the
 * faulty entry, so a caller gets a complete configuration or none. FindGame and CountryOf then
 * read the finished object without changing it.
 */
#include "Config.hpp"

#include <arpa/inet.h>

#include <fstream>
#include <stdexcept>

namespace vexa {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("config: " + what);
}

// Gives the fallback only when the name is absent. A name that is present with null is not absent:
// for a number or string it ends in the wrong-type failure. The library converts between kinds of
// number, so 2.7 read into an int gives 2.
template <typename T>
T Read(const nlohmann::json& obj, const char* name, T fallback, const std::string& where) {
    if (!obj.contains(name)) return fallback;
    try {
        return obj.at(name).get<T>();
    } catch (const nlohmann::json::exception&) {
        Fail(where + name + " has the wrong type");
    }
}

// Checks the form only: "kr" is refused, while any two capitals pass, whether or not a country has
// that code.
bool IsCountryCode(const std::string& c) {
    return c.size() == 2 && c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z';
}

CountryRule ParseRule(const std::string& ruleText, const std::string& country) {
    CountryRule rule;
    rule.Country = country;
    std::string addr = ruleText;
    int bits = 32;
    if (const auto slash = ruleText.find('/'); slash != std::string::npos) {
        addr = ruleText.substr(0, slash);
        try {
            bits = std::stoi(ruleText.substr(slash + 1));
        } catch (const std::exception&) {
            // An out-of-range marker, so that a prefix that is no number ends in the same message
            // as a bad address.
            bits = -1;
        }
    }
    in_addr parsed{};
    if (bits < 0 || bits > 32 || inet_pton(AF_INET, addr.c_str(), &parsed) != 1)
        Fail("countries: '" + ruleText + "' is not an IPv4 address or network");
    // Shifting a 32-bit value by 32 is undefined in C++, so /0 gets its mask of 0 separately. That
    // rule then matches every IPv4 address.
    rule.Mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    rule.Network = ntohl(parsed.s_addr) & rule.Mask;
    return rule;
}

// The fallback is a copy that is overwritten member by member, so a section giving only burst
// keeps the default perSecond. The range check sees the merged pair.
BucketSettings ReadBucket(const nlohmann::json& obj, const char* name, BucketSettings fallback) {
    if (!obj.contains(name)) return fallback;
    const auto& b = obj.at(name);
    const std::string where = std::string("limits.") + name + ".";
    fallback.PerSecond = Read(b, "perSecond", fallback.PerSecond, where);
    fallback.Burst = Read(b, "burst", fallback.Burst, where);
    if (fallback.PerSecond < 0 || fallback.Burst < 1) Fail(where + " needs perSecond >= 0 and burst >= 1");
    return fallback;
}

}  // namespace

// The pointer leads into Games, so it must not outlive this configuration. An unknown code gives
// null.
const GameSettings* ServerConfig::FindGame(const std::string& code) const {
    const auto it = Games.find(code);
    return it == Games.end() ? nullptr : &it->second;
}

// An address that does not parse as IPv4, such as an IPv6 one, gets the default country.
std::string ServerConfig::CountryOf(const std::string& address) const {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
        const uint32_t ip = ntohl(parsed.s_addr);
        // The most specific network wins.
        const CountryRule* best = nullptr;
        // Masks are runs of high bits, so the larger number is the longer prefix: /24 (0xFFFFFF00)
        // beats /16 (0xFFFF0000). Between equal masks the earlier rule stays.
        for (const auto& rule : Countries)
            if ((ip & rule.Mask) == rule.Network && (!best || rule.Mask > best->Mask)) best = &rule;
        if (best) return best->Country;
    }
    return DefaultCountry;
}

ServerConfig ParseConfig(const nlohmann::json& json) {
    if (!json.is_object()) Fail("the file must hold one JSON object");
    ServerConfig config;
    // Holds the whole document, the aesKey values included, so it needs the same care as a key
    // when logged.
    config.Raw = json;
    if (!json.contains("games") || !json.at("games").is_object() || json.at("games").empty())
        Fail("games: at least one game is needed");
    for (const auto& [code, game] : json.at("games").items()) {
        const std::string where = "games." + code + ".";
        if (!game.is_object()) Fail(where + " must be an object");
        GameSettings settings;
        settings.Code = code;
        // A missing key reads as empty and fails the length check, which makes aesKey mandatory.
        // The text's own bytes are counted, with no hex or Base64 decoding.
        settings.AesKey = Read<std::string>(game, "aesKey", "", where);
        // Only the length is said: the key is a secret.
        if (settings.AesKey.size() != 32) Fail(where + "aesKey must be 32 bytes");
        settings.MinVersion = Read<std::string>(game, "minVersion", "", where);
        settings.PayloadEncoding = Read(game, "payloadEncoding", 1, where);
        if (settings.PayloadEncoding != 0 && settings.PayloadEncoding != 1)
            Fail(where + "payloadEncoding must be 0 (Base64) or 1 (AES)");
        config.Games.emplace(code, std::move(settings));
    }
    // Must follow the loop, since both the fallback and the check look in the filled Games. An
    // empty games was refused above, so begin() is valid.
    config.DefaultGame = Read<std::string>(json, "defaultGame", config.Games.begin()->first, "");
    if (!config.FindGame(config.DefaultGame))
        Fail("defaultGame '" + config.DefaultGame + "' is not in games");
    config.DefaultCountry = Read<std::string>(json, "defaultCountry", "KR", "");
    if (!IsCountryCode(config.DefaultCountry)) Fail("defaultCountry must be two capital letters");
    if (json.contains("countries")) {
        if (!json.at("countries").is_object()) Fail("countries must map addresses to country codes");
        for (const auto& [ruleText, country] : json.at("countries").items()) {
            if (!country.is_string() || !IsCountryCode(country.get<std::string>()))
                Fail("countries." + ruleText + " must be two capital letters");
            config.Countries.push_back(ParseRule(ruleText, country.get<std::string>()));
        }
    }
    config.TrustForwardedFor = Read(json, "trustForwardedFor", false, "");
    if (json.contains("limits")) {
        const auto& l = json.at("limits");
        auto& out = config.Limits;
        const std::string w = "limits.";
        out.MaxBodyBytes = Read(l, "maxBodyBytes", out.MaxBodyBytes, w);
        out.ReadTimeoutSeconds = Read(l, "readTimeoutSeconds", out.ReadTimeoutSeconds, w);
        out.WriteTimeoutSeconds = Read(l, "writeTimeoutSeconds", out.WriteTimeoutSeconds, w);
        out.KeepAliveSeconds = Read(l, "keepAliveSeconds", out.KeepAliveSeconds, w);
        out.KeepAliveMaxCount = Read(l, "keepAliveMaxCount", out.KeepAliveMaxCount, w);
        out.MinWorkers = Read(l, "minWorkers", out.MinWorkers, w);
        out.MaxWorkers = Read(l, "maxWorkers", out.MaxWorkers, w);
        out.MaxScore = Read(l, "maxScore", out.MaxScore, w);
        out.MaxTotal = Read(l, "maxTotal", out.MaxTotal, w);
        out.MaxNameCodePoints = Read(l, "maxNameCodePoints", out.MaxNameCodePoints, w);
        out.MaxLogBytes = Read(l, "maxLogBytes", out.MaxLogBytes, w);
        out.MaxEventBatchBytes = Read(l, "maxEventBatchBytes", out.MaxEventBatchBytes, w);
        out.MaxEventsPerBatch = Read(l, "maxEventsPerBatch", out.MaxEventsPerBatch, w);
        out.MaxListRows = Read(l, "maxListRows", out.MaxListRows, w);
        out.MaxTrackedKeys = Read(l, "maxTrackedKeys", out.MaxTrackedKeys, w);
        out.PerAddress = ReadBucket(l, "perAddress", out.PerAddress);
        out.PerUser = ReadBucket(l, "perUser", out.PerUser);
        // These checks run on the merged values, so raising minWorkers alone above the default
        // maxWorkers fails too.
        if (out.MinWorkers < 1 || out.MaxWorkers < out.MinWorkers)
            Fail("limits: need 1 <= minWorkers <= maxWorkers");
        if (out.ReadTimeoutSeconds < 1 || out.WriteTimeoutSeconds < 1)
            Fail("limits: time-outs are at least 1 s");
        if (out.MaxListRows < 1 || out.MaxScore < 0 || out.MaxTotal < 1)
            Fail("limits: maxListRows, maxScore, maxTotal");
    }
    if (json.contains("scoreCheck")) {
        const auto& c = json.at("scoreCheck");
        auto& out = config.ScoreCheck;
        const std::string w = "scoreCheck.";
        if (!c.is_object()) Fail("scoreCheck must be an object");
        // The fallback here is true, not the member's own default: the presence of a scoreCheck
        // section turns the check on unless it says "enabled": false.
        out.Enabled = Read(c, "enabled", true, w);
        out.TopRows = Read(c, "topRows", out.TopRows, w);
        out.ShowPending = Read(c, "showPending", out.ShowPending, w);
        out.MaxPendingSeconds = Read(c, "maxPendingSeconds", out.MaxPendingSeconds, w);
        out.MaxReplayBase64 = Read(c, "maxReplayBase64", out.MaxReplayBase64, w);
        out.CpuSeconds = Read(c, "cpuSeconds", out.CpuSeconds, w);
        out.CpuSecondsPer100s = Read(c, "cpuSecondsPer100s", out.CpuSecondsPer100s, w);
        out.MemoryMegabytes = Read(c, "memoryMegabytes", out.MemoryMegabytes, w);
        out.WallSeconds = Read(c, "wallSeconds", out.WallSeconds, w);
        out.ClaimIdleSeconds = Read(c, "claimIdleSeconds", out.ClaimIdleSeconds, w);
        // The ranges are enforced even when enabled is false.
        if (out.TopRows < 0 || out.MaxPendingSeconds < 1 || out.CpuSeconds <= 0 ||
            out.CpuSecondsPer100s < 0 || out.MemoryMegabytes < 16 || out.WallSeconds < 0 ||
            out.ClaimIdleSeconds < 3)
            Fail(
                "scoreCheck: need topRows >= 0, maxPendingSeconds >= 1, cpuSeconds > 0, cpuSecondsPer100s >= "
                "0, "
                "memoryMegabytes >= 16, wallSeconds >= 0, claimIdleSeconds >= 3");
    }
    return config;
}

ServerConfig LoadConfigFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    nlohmann::json json;
    try {
        in >> json;
    } catch (const nlohmann::json::exception& e) {
        // An empty file ends here too, because the parser throws on it.
        Fail(path + " is not JSON: " + e.what());
    }
    return ParseConfig(json);
}

}  // namespace vexa
