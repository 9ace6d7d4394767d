// Deployment settings: service addresses, game codes, cipher and SDK keys, store addresses.
//
// Read from assets/config/deployment.json, then overridden key by key by
// <config dir>/deployment.json, then by environment variables VDD_<KEY> (key upper-cased, every
// character that is not a letter or digit replaced by '_'). Values are never logged: several are
// secrets.
//
// Every setting the game reads has a kind (KnownSettings). A layer's value of the wrong kind (an
// address given as a number, a count given as text) is logged with its key and both kinds and
// skipped, so the layer below, or the reader's fallback, stands. Keys that are not known are kept as
// they are and read with the lenient conversions of the getters.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class SettingKind { Text, Integer, Flag };

struct KnownSetting {
    std::string_view key;
    SettingKind kind;
};

// The settings the game reads, with their kinds.
std::span<const KnownSetting> KnownSettings();

class DeploymentSettings {
public:
    DeploymentSettings() = default;
    explicit DeploymentSettings(nlohmann::json values) : m_values(std::move(values)) {}

    // Loads the three layers. Missing files are fine; a damaged file is logged and skipped.
    static DeploymentSettings Load(const std::string& assetDir, const std::string& configDir);
    // Drops every known key of `layer` whose value is of the wrong kind, with one warning each
    // naming `source`; answers how many went.
    static int DropWrongKinds(nlohmann::json& layer, const std::string& source);

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    bool Has(const std::string& key) const;
    void Set(const std::string& key, nlohmann::json value) { m_values[key] = std::move(value); }
    // Every value as read (for checks and tools; never log it: several are secrets).
    const nlohmann::json& Values() const { return m_values; }

private:
    nlohmann::json m_values = nlohmann::json::object();
};

}  // namespace platform
