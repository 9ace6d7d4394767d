/*
 * Reports daily use, log lines and ad revenue to the game service as form posts. Each sending
 * method asks CanSend first and then starts a routine, so callers go on at once and are not told
 * the outcome. SetInfo supplies the server address and the game key, which the routines read. Only
 * the daily report keeps a record on the device, the day it last succeeded; the others leave
 * nothing behind.
 */
#include "services/QuillonEvent.hpp"

#include <spdlog/spdlog.h>

#include "engine/Template.hpp"
#include "platform/Services.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonRequest.hpp"

namespace {

// Holds the UTC day of the last successful report as yyyyMMdd; a missing entry reads as 0, which
// matches no real day.
constexpr const char* kGameRunDay = "QuillonEventGameRunDay";

// Only an Android build can tell a store install from a sideloaded one; the desktop has no store
// installer to ask, so every desktop install reports.
bool IsStoreInstall() {
    const auto& app = *platform::Services().appInfo;
    if (app.Platform() != "Android") return true;
    const std::string installer = app.InstallerName();
    return installer == "com.android.vending" || installer == "com.google.android.packageinstaller";
}

}  // namespace

// Replaces whatever the scene had set. QuillonCommon::Initialize calls this with an address that
// already ends in '/', or is empty.
void QuillonEvent::SetInfo(const std::string& addr, const std::string& game) {
    serverURL = addr;
    gameKey = game;
}

// The count is the number of retries already used, so 0 allows the full number.
void QuillonEvent::SetDailyRetention(int count) {
    if (!QuillonRequest::CanSend(*this, serverURL, "sendRetentionDaily")) return;
    StartRoutine(DailyRetentionWWW(count));
}

engine::Routine QuillonEvent::DailyRetentionWWW(int count) {
    auto& prefs = *platform::Services().prefs;
    for (;; ++count) {
        // Read anew for each try, so a retry after UTC midnight reports the new day. A reply that
        // arrives after midnight still marks the day on which its request was made.
        const int32_t today = QuillonCommon::DayNumber(platform::Services().clock->Now().utc);
        // Makes repeated calls harmless: once a day is recorded, later calls on that day end here
        // without a request.
        if (prefs.GetInt(kGameRunDay, 0) == today) co_return;
        auto request = QuillonRequest::Post(serverURL + "sendRetentionDaily",
                                            {{"gameName", QuillonRequest::B64(gameKey)},
                                             {"userKey", QuillonRequest::B64(QuillonCommon::GetUserIndex())},
                                             {"platform", std::string(QuillonRequest::Platform)},
                                             {"version", platform::Services().appInfo->Version()}});
        co_await QuillonRequest::Done(request);
        // Only the outcome counts; the service says nothing more in the body.
        if (request->result == platform::WebResult::Success) {
            // Recorded only after success, so a failed day is tried again at the next call, and
            // flushed so that a restart does not report it twice.
            prefs.SetInt(kGameRunDay, today);
            prefs.Flush();
            co_return;
        }
        // Starting from 0, the request goes out at most MaxRetentionRetries + 1 times, without a
        // pause between tries.
        if (count >= MaxRetentionRetries) co_return;
    }
}

void QuillonEvent::SendLog(const std::string& log) {
    if (!IsStoreInstall()) return;
    if (!QuillonRequest::CanSend(*this, serverURL, "sendLog")) return;
    // Tabs separate the user, the text and the version, so a tab inside the text would add a
    // column.
    StartRoutine(SendLogWWW(QuillonCommon::GetUserIndex() + "_aos\t" + log + "\t" +
                            platform::Services().appInfo->Version()));
}

engine::Routine QuillonEvent::SendLogWWW(std::string line) {
    // The product name, not the game code: log lines are filed by application.
    auto request =
        QuillonRequest::Post(serverURL + "sendLog",
                             {{"gameName", QuillonRequest::B64(platform::Services().appInfo->ProductName())},
                              {"data", QuillonRequest::B64(line)}});
    // The outcome is not looked at: a line that fails to arrive is lost.
    co_await QuillonRequest::Done(request);
}

void QuillonEvent::SetAdRevenue(const std::string& revenue, const std::string& networkName,
                                const std::string& adUnitIdentifier, const std::string& placement,
                                int count) {
    if (!QuillonRequest::CanSend(*this, serverURL, "sendAdRevenueInfo")) return;
    StartRoutine(AdRevenueWWW(revenue, networkName, adUnitIdentifier, placement, count));
}

engine::Routine QuillonEvent::AdRevenueWWW(std::string revenue, std::string networkName,
                                           std::string adUnitIdentifier, std::string placement, int count) {
    // Built once before the loop, so every retry sends the same values.
    const platform::FormFields fields{{"gameName", QuillonRequest::B64(gameKey)},
                                      {"userKey", QuillonRequest::B64(QuillonCommon::GetUserIndex())},
                                      {"platform", std::string(QuillonRequest::Platform)},
                                      {"revenue", QuillonRequest::B64(revenue)},
                                      {"networkName", QuillonRequest::B64(networkName)},
                                      {"adUnitIdentifier", QuillonRequest::B64(adUnitIdentifier)},
                                      {"placement", QuillonRequest::B64(placement)}};
    for (;; ++count) {
        auto request = QuillonRequest::Post(serverURL + "sendAdRevenueInfo", fields);
        co_await QuillonRequest::Done(request);
        if (request->result == platform::WebResult::Success) co_return;
        // At most MaxAdRevenueRetries more, back to back, as the daily ping does.
        if (count >= MaxAdRevenueRetries) co_return;
    }
}

// An app left in the background past midnight reports the new day when it returns. Before loading
// has completed, nothing is sent from here.
void QuillonEvent::OnApplicationPause(bool paused) {
    if (!paused && loadComplete) SetDailyRetention(0);
}

// Makes both fields available to scenes, though SetInfo overwrites them when it is called.
static const bool kRegistered = engine::RegisterComponent<QuillonEvent>("QuillonEvent", [](auto& t) {
    t.Field("serverURL", &QuillonEvent::serverURL).Field("gameKey", &QuillonEvent::gameKey);
});
