// Deployment settings in three layers. Log lines name files and keys, never values: several values
// are keys and tokens, and logs get attached to bug reports.
#include <spdlog/spdlog.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Deployment.hpp"
#include "platform/desktop/DesktopDetail.hpp"

namespace fs = std::filesystem;

namespace platform {

namespace detail {

// "GameKey" becomes "VDD_GAMEKEY": no separator is put between the words of a key, and keys that
// differ only in case share one variable. The cast to unsigned char is needed because isalnum and
// toupper are undefined for negative char values.
std::string DeploymentEnvName(const std::string& key) {
    std::string name = "VDD_";
    for (char c : key) {
        auto u = static_cast<unsigned char>(c);
        name += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
    }
    return name;
}

}  // namespace detail

namespace {

// The kinds that DropWrongKinds enforces on each file layer. A key that is not listed here passes
// through unchecked, with whatever JSON type the file gave it.
constexpr KnownSetting kKnown[] = {
    {"InstallerName", SettingKind::Text},
    {"Store", SettingKind::Text},
    {"GameServiceAddress", SettingKind::Text},
    {"GameServiceDevAddress", SettingKind::Text},
    {"GameServiceTestMode", SettingKind::Flag},
    {"GameKey", SettingKind::Text},
    {"LeaderboardAddress", SettingKind::Text},
    {"LeaderboardCipherKey", SettingKind::Text},
    {"SaveDataPassword", SettingKind::Text},
    {"AdSdkKey", SettingKind::Text},
    {"AdProvider", SettingKind::Text},
    {"AdUnitInterstitial", SettingKind::Text},
    {"AdUnitRewarded", SettingKind::Text},
    {"AdUnitBanner", SettingKind::Text},
    {"AdUnitMRec", SettingKind::Text},
    {"RewardedAdSeconds", SettingKind::Integer},
    {"RewardedAdMilliseconds", SettingKind::Integer},
    {"InterstitialCloseSeconds", SettingKind::Integer},
    {"AdLoadMilliseconds", SettingKind::Integer},
    {"AdAutoClose", SettingKind::Flag},
    {"AdFault", SettingKind::Text},
    {"AttributionDevKey", SettingKind::Text},
    {"ShareLink", SettingKind::Text},
    {"ReviewStoreAddress", SettingKind::Text},
    {"OtherGameAddress", SettingKind::Text},
    {"WarehouseCredentialsFile", SettingKind::Text},
    {"FILE_ENCRYT", SettingKind::Text},
    {"WarehouseAddress", SettingKind::Text},
    {"WarehouseProject", SettingKind::Text},
    {"WarehouseDataset", SettingKind::Text},
    {"WarehouseTable", SettingKind::Text},
};

const char* KindName(SettingKind kind) {
    switch (kind) {
        case SettingKind::Text:
            return "text";
        case SettingKind::Integer:
            return "whole number";
        case SettingKind::Flag:
            return "true or false";
    }
    return "?";
}

// Integer means a whole number that fits an int, so that GetInt can return it: 2147483647 passes,
// while 2147483648 and 5.0 do not. A null matches no kind.
bool IsKind(const nlohmann::json& value, SettingKind kind) {
    switch (kind) {
        case SettingKind::Text:
            return value.is_string();
        case SettingKind::Integer:
            // Unsigned values are compared as uint64_t, since reading a huge one as int64_t could
            // turn it negative and let it pass the range test.
            if (value.is_number_unsigned()) return value.get<uint64_t>() <= std::numeric_limits<int>::max();
            return value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                   value.get<int64_t>() <= std::numeric_limits<int>::max();
        case SettingKind::Flag:
            return value.is_boolean();
    }
    return false;
}

// Accepts the whole text or nothing: from_chars skips no spaces and takes no plus sign, and the
// ptr check refuses leftovers, so "12" gives 12 while "12s", " 12" and "+12" give none. Values
// beyond int64_t come back as an error in ec.
std::optional<int64_t> ParseInteger(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::optional<double> ParseFloat(const std::string& text) {
    // strtod would skip leading white space by itself, so it is refused here to keep floats as
    // strict as integers.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Trailing characters leave end short of the text's end, so "1.5x" is refused instead of being
    // read as 1.5.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// Takes its text by value because it lower-cases it in place; "Yes" and "ON" both give true. None
// means the word is not recognised, which is different from false.
std::optional<bool> ParseBool(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off") return false;
    return std::nullopt;
}

// Reads one layer. Absent files are normal (the config folder usually has none); anything else that
// goes wrong skips the layer with one log line.
std::optional<nlohmann::json> ReadLayer(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        spdlog::debug("Deployment: no {}", file.string());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened also ends up here, because the failed open sets the stream's
    // fail bit. An empty file does not: it goes on to the parser and is reported as damaged.
    if (!in) {
        spdlog::warn("Deployment: cannot read {}; skipped", file.string());
        return std::nullopt;
    }
    try {
        // The two flags make the parser throw on errors, which the handlers below rely on, and
        // accept comments in the file.
        nlohmann::json values = nlohmann::json::parse(text.str(), nullptr, true, true);
        if (!values.is_object()) {
            spdlog::warn("Deployment: {} is not a JSON object; skipped", file.string());
            return std::nullopt;
        }
        spdlog::info("Deployment: read {}", file.string());
        return values;
    } catch (const nlohmann::json::parse_error& e) {
        // e.what() quotes the text near the error, which may be part of a secret: give the offset only.
        spdlog::warn("Deployment: {} is damaged near byte {}; skipped", file.string(), e.byte);
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // A number too large for any type (out_of_range 406): the message quotes it, so it is not given.
        spdlog::warn("Deployment: {} holds a number out of range; skipped", file.string());
        return std::nullopt;
    }
}

// The environment's text for `key`, typed like the value it replaces.
std::optional<nlohmann::json> TypedOverride(const nlohmann::json& current, const std::string& text) {
    // The type already in the settings decides how the text is read: "1" becomes true over a
    // boolean, 1 over an integer and stays "1" over a string. None tells Load to keep the current
    // value.
    if (current.is_boolean()) {
        if (auto b = ParseBool(text)) return nlohmann::json(*b);
        return std::nullopt;
    }
    if (current.is_number_integer()) {
        if (auto i = ParseInteger(text)) return nlohmann::json(*i);
        return std::nullopt;
    }
    if (current.is_number_float()) {
        if (auto f = ParseFloat(text)) return nlohmann::json(*f);
        return std::nullopt;
    }
    // Strings take the text as it is, and so do null, array and object values, which makes the
    // setting a string from then on.
    return nlohmann::json(text);
}

}  // namespace

std::span<const KnownSetting> KnownSettings() {
    return kKnown;
}

// Changes the layer in place and returns how many entries it removed. Load runs it on each file
// layer before that layer is used, so an entry of the wrong kind never gets into the merged
// values.
int DeploymentSettings::DropWrongKinds(nlohmann::json& layer, const std::string& source) {
    if (!layer.is_object()) return 0;
    int dropped = 0;
    for (const KnownSetting& known : kKnown) {
        auto it = layer.find(std::string(known.key));
        if (it == layer.end() || IsKind(*it, known.kind)) continue;
        // The kind of what was there, never the value: several settings are secrets.
        spdlog::warn("Deployment: '{}' in {} is {} where {} belongs; the default is used", known.key, source,
                     it->type_name(), KindName(known.kind));
        layer.erase(it);
        ++dropped;
    }
    return dropped;
}

// Later layers win: the asset file first, then the config folder's file, then the environment. An
// empty directory name skips its layer, and with no readable file the result holds no keys, so the
// getters return their fallbacks.
DeploymentSettings DeploymentSettings::Load(const std::string& assetDir, const std::string& configDir) {
    nlohmann::json values = nlohmann::json::object();
    if (!assetDir.empty()) {
        const fs::path file = fs::path(assetDir) / "config" / "deployment.json";
        if (auto base = ReadLayer(file)) {
            values = std::move(*base);
            DropWrongKinds(values, file.string());
        }
    }
    if (!configDir.empty()) {
        const fs::path file = fs::path(configDir) / "deployment.json";
        if (auto local = ReadLayer(file)) {
            // Must come before the merge: a badly typed local entry is removed here and so cannot
            // overwrite a good value from the asset file.
            DropWrongKinds(*local, file.string());
            // Merges top-level keys only; a nested object replaces the earlier one whole.
            for (auto& [key, value] : local->items()) values[key] = value;
        }
    }
    // Only keys some file names can be overridden: the environment cannot be mapped back to keys.
    for (auto& [key, value] : values.items()) {
        std::string name = detail::DeploymentEnvName(key);
        const char* text = std::getenv(name.c_str());
        if (text == nullptr) continue;
        if (auto typed = TypedOverride(value, text)) {
            // Replaces the value in place and adds no key, so the iteration over the same object
            // stays valid.
            value = std::move(*typed);
            spdlog::info("Deployment: '{}' set from {}", key, name);
        } else {
            spdlog::warn("Deployment: {} does not hold a {} for '{}'; ignored", name, value.type_name(), key);
        }
    }
    return DeploymentSettings(std::move(values));
}

std::string DeploymentSettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // A game code written as a number in a hand-edited file still reads as its text.
    if (it->is_number() || it->is_boolean()) return it->dump();
    return fallback;
}

// Takes integers and strings that hold one, so 30 and "30" both give 30. Fractions, booleans and
// anything outside int's range give the fallback and are never cut down to fit.
int DeploymentSettings::GetInt(const std::string& key, int fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    std::optional<int64_t> value;
    if (it->is_number_unsigned()) {
        // Checked before the conversion to int64_t, which could wrap a very large unsigned number
        // to a negative one.
        if (it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return fallback;
        value = static_cast<int64_t>(it->get<uint64_t>());
    } else if (it->is_number_integer()) {
        value = it->get<int64_t>();
    } else if (it->is_string()) {
        value = ParseInteger(it->get<std::string>());
    }
    // Still needed after the unsigned check, since signed values and parsed strings can hold any
    // int64_t, such as "3000000000".
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(*value);
}

// Besides true and false, an integer counts as true unless it is 0, and a string goes through
// ParseBool, so "off" gives false and "maybe" gives the fallback.
bool DeploymentSettings::GetBool(const std::string& key, bool fallback) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<int64_t>() != 0;
    if (it->is_string()) return ParseBool(it->get<std::string>()).value_or(fallback);
    return fallback;
}

// A key set to null counts as missing, in line with the getters, which answer null with their
// fallback.
bool DeploymentSettings::Has(const std::string& key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && !it->is_null();
}

}  // namespace platform
