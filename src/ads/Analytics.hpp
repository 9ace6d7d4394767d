// The fan-out of game events to the analytics kits, and the remote configuration.
//
// Every design event of the game goes through LogDesignEvent: it reaches the kit only once the kit
// has started (`iniGA`) and while the player's SendLog option is on; otherwise it is dropped, not
// kept for later. Advert events and advert revenue are not the player's play and always go out.
// The kits are the installed platform services (none: everything is dropped and the remote
// configuration is never ready). A kit whose start throws is reported as "Load03 Error - " and
// start-up goes on without it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/base/SceneSingleton.hpp"
#include "platform/Analytics.hpp"

class Analytics : public SceneSingleton<Analytics> {
public:
    using SceneSingleton::Initialize;
    // Starts the kits; `finish` is called once, when the analytics kit has started or failed to.
    void Initialize(bool appTracking, std::function<void()> finish);
    // Reads the remote configuration; `finishABTest` is called when done, whatever happened.
    void LoadUserGAConfig(bool first, std::function<void()> finishABTest);
    void LogDesignEvent(const std::string& eventName);
    void LogDesignEvent(const std::string& eventName, float eventValue);
    // The ad manager's events and the impression revenue, not subject to SendLog.
    void LogAdEvent(platform::AdAction action, platform::AdEventFormat format, const std::string& network,
                    const std::string& placement);
    void LogAdRevenue(const platform::AdImpression& impression);

    // The final score as its design event: bands of 50 points, so 149 is "Score:2".
    static std::string ScoreEventName(int64_t score);

    void Update() override;

    bool IsAppTracking = false;
    bool iniGA = false;

private:
    engine::Routine LoadUserGAConfigRoutine(bool first, std::function<void()> finishABTest);
    void ApplyRemoteConfig(bool first);
    bool MaySendDesignEvent() const;
    std::function<void()> m_finish;
};
