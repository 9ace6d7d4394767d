// Deployment settings: service addresses, game codes, cipher and SDK keys, store addresses.
//
// Read from assets/config/deployment.json, then overridden key by key by
// <config dir>/deployment.json, then by environment variables VDD_<KEY> (key upper-cased, every
// character that is not a letter or digit replaced by '_'). Values are never logged: several are
// secrets.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class DeploymentSettings {
public:
    DeploymentSettings() = default;
    explicit DeploymentSettings(nlohmann::json values) : m_values(std::move(values)) {}

    // Loads the three layers. Missing files are fine; a damaged file is logged and skipped.
    static DeploymentSettings Load(const std::string& assetDir, const std::string& configDir);

    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    bool Has(const std::string& key) const;
    void Set(const std::string& key, nlohmann::json value) { m_values[key] = std::move(value); }

private:
    nlohmann::json m_values = nlohmann::json::object();
};

}  // namespace platform
