// Starts the attribution kit with the studio's developer key (deployment setting
// "AttributionDevKey") and the player's user key as its customer user id, and hands it the revenue
// of each paid advert impression. A start that throws leaves the kit unstarted; the revenue is then
// not attributed. The conversion reports only reach the log.
#pragma once

#include "app/base/SceneSingleton.hpp"
#include "platform/Analytics.hpp"

class AttributionObjectScript : public SceneSingleton<AttributionObjectScript> {
public:
    // Throws what the kit's start throws (the analytics start reports it).
    void InitSDK(bool appTracking, bool isDebug);
    void LogAdRevenue(const platform::AdImpression& impression);
    bool IsStarted() const { return m_started; }

private:
    bool m_started = false;
};
