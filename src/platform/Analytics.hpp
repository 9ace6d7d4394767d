// The analytics kit: design events (a name, optionally a value), advert events, the revenue of each
// paid advert impression, and the remote configuration the game reads at start-up.
//
// Start may throw when the kit cannot start; nothing else throws. Events are fire and forget: the kit
// keeps or sends them in the order they were given, and an event given before Start is still kept.
// The remote configuration is not ready until the kit has an answer it trusts; readiness is polled by
// the caller, a value is looked up by key (all values are text). Main thread only.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class AdAction { Loaded, FailedLoad, Show, FailedShow, Clicked, RewardReceived };
enum class AdEventFormat { Banner, Interstitial, RewardedVideo, Undefined };
const char* AdActionName(AdAction action);
const char* AdEventFormatName(AdEventFormat format);

// One paid advert impression, as the mediation reports it.
struct AdImpression {
    std::string network;
    std::string mediation;
    std::string adUnit;
    std::string adType;  // "Banner", "Interstitial", "Reward" or "mrec"
    std::string placement;
    double revenue = 0;
    std::string currency = "USD";
};

// Who is measured and where the studio's own services are; an empty address means no services.
struct AnalyticsStartInfo {
    std::string userId;
    std::string serviceAddress;  // ends with '/'
    std::string gameCode;
};

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void Start(const AnalyticsStartInfo& info) = 0;
    virtual void DesignEvent(const std::string& name) = 0;
    virtual void DesignEvent(const std::string& name, float value) = 0;
    // `placement` is the advert unit's identifier; a failed load names the network "no_network".
    virtual void AdEvent(AdAction action, AdEventFormat format, const std::string& network,
                         const std::string& placement) = 0;
    // The kit's subscription to the mediation's impression revenue; the ad manager hands it on.
    virtual void AdRevenue(const AdImpression& impression) = 0;
    virtual bool IsRemoteConfigReady() = 0;
    virtual std::optional<std::string> GetRemoteConfigValue(const std::string& key) const = 0;
    // Once a frame: moves what is due along. Never waits.
    virtual void Update() {}
    // At exit, once the frame loop is over: hands on what it can within `seconds` (this may wait).
    virtual void Flush(double seconds) {}
};

}  // namespace platform
