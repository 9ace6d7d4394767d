// Fire-and-forget reports to the game services: the once-a-day "the game was run today" ping used for
// retention, and free-text error lines from the start-up path.
//
// The ping is sent at the end of start-up and on every return from the background once start-up has
// finished, until the service has accepted one for today's UTC date (kept in "QuillonEventGameRunDay").
// One trigger makes at most four attempts, back to back; then it waits for the next trigger. Log
// lines are sent once, and only from a store install: a sideloaded Android build has no one to
// report to (the desktop cannot tell, so every desktop install reports). Each paid ad impression is
// reported with "sendAdRevenueInfo"; a failed report is repeated while the attempt count is 2 or
// less, so one impression makes at most four attempts.
// `serverURL` and `gameKey` are handed over by QuillonCommon.Initialize. Main thread only.
#pragma once

#include <string>

#include "app/base/SceneSingleton.hpp"

class QuillonEvent : public SceneSingleton<QuillonEvent> {
public:
    static constexpr int MaxRetentionRetries = 3;  // after the first attempt
    static constexpr int MaxAdRevenueRetries = 3;  // after the first attempt

    std::string serverURL;
    std::string gameKey;
    bool loadComplete = false;

    void SetInfo(const std::string& addr, const std::string& game);
    void SetComplete() { loadComplete = true; }
    // `count` is the number of attempts this chain has already failed; callers pass 0.
    void SetDailyRetention(int count);
    void SendLog(const std::string& log);
    // Told of every paid ad impression; `count` is the number of attempts already failed (callers pass 0).
    void SetAdRevenue(const std::string& revenue, const std::string& networkName,
                      const std::string& adUnitIdentifier, const std::string& placement, int count);

    void OnApplicationPause(bool paused) override;

private:
    engine::Routine DailyRetentionWWW(int count);
    engine::Routine SendLogWWW(std::string line);
    engine::Routine AdRevenueWWW(std::string revenue, std::string networkName, std::string adUnitIdentifier,
                                 std::string placement, int count);
};
