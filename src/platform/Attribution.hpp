// The attribution kit: started with the studio's developer key, told the player's customer user id,
// and given the revenue of each paid advert impression. The game reads nothing back from it (its
// conversion reports only reach the log).
//
// Start may throw when the kit cannot start; nothing else throws. Main thread only.
#pragma once

#include <string>

#include "platform/Analytics.hpp"

namespace platform {

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Start(const std::string& devKey, bool isDebug) = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    virtual void LogAdRevenue(const AdImpression& impression) = 0;
};

}  // namespace platform
