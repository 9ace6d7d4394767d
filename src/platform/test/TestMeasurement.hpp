// Test analytics and attribution kits: they record every call in order, answer the remote
// configuration the test scripted, and throw from Start when the test asks them to.
//
// The remote configuration is not ready until the test says so, as a kit that never answers.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Analytics.hpp"
#include "platform/Attribution.hpp"

namespace platform {

class TestAnalytics final : public IAnalytics {
public:
    struct Call {
        std::string kind;  // "start", "design", "ad", "revenue"
        std::string name;  // design: the event; ad: "Action:Format"; start: the user id
        std::optional<float> value;
        std::string network;
        std::string placement;
        double revenue = 0;
    };

    std::string startError;  // non-empty: Start throws this
    bool remoteReady = false;
    std::map<std::string, std::string> remoteValues;
    std::vector<Call> calls;
    AnalyticsStartInfo started;
    int readinessChecks = 0;

    void Start(const AnalyticsStartInfo& info) override {
        if (!startError.empty()) throw std::runtime_error(startError);
        started = info;
        calls.push_back({"start", info.userId});
    }
    void DesignEvent(const std::string& name) override { calls.push_back({"design", name}); }
    void DesignEvent(const std::string& name, float value) override {
        calls.push_back({"design", name, value});
    }
    void AdEvent(AdAction action, AdEventFormat format, const std::string& network,
                 const std::string& placement) override {
        calls.push_back({"ad",
                         std::string(AdActionName(action)) + ":" + AdEventFormatName(format),
                         {},
                         network,
                         placement});
    }
    void AdRevenue(const AdImpression& impression) override {
        calls.push_back(
            {"revenue", impression.adType, {}, impression.network, impression.placement, impression.revenue});
    }
    bool IsRemoteConfigReady() override {
        ++readinessChecks;
        return remoteReady;
    }
    std::optional<std::string> GetRemoteConfigValue(const std::string& key) const override {
        auto it = remoteValues.find(key);
        if (it == remoteValues.end()) return std::nullopt;
        return it->second;
    }

    // The names of the design events, in order.
    std::vector<std::string> DesignNames() const {
        std::vector<std::string> names;
        for (const Call& c : calls)
            if (c.kind == "design") names.push_back(c.name);
        return names;
    }
    size_t Count(const std::string& kind) const {
        size_t n = 0;
        for (const Call& c : calls) n += c.kind == kind;
        return n;
    }
};

class TestAttribution final : public IAttribution {
public:
    std::string startError;  // non-empty: Start throws this
    std::string devKey;
    bool started = false;
    bool debug = false;
    std::string customerUserId;
    std::vector<AdImpression> revenues;

    void Start(const std::string& key, bool isDebug) override {
        if (!startError.empty()) throw std::runtime_error(startError);
        devKey = key;
        debug = isDebug;
        started = true;
    }
    void SetCustomerUserId(const std::string& id) override { customerUserId = id; }
    void LogAdRevenue(const AdImpression& impression) override { revenues.push_back(impression); }
};

}  // namespace platform
