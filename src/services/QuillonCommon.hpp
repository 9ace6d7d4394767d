// The core of the game-services client: who the player is at the services, the install facts kept on
// the device, the start-up check and the country lookup.
//
// The user key is the player's identity everywhere (leaderboard, logs, warehouse rows, attribution):
// made once per installation, stored under "QuillonUserKey" and cached in `userKey`. The install
// facts (version, UTC time and UTC day of the first run) are fixed on the first run; the country
// stays empty until one lookup has succeeded and is never looked up again after that. Every write of
// these keys is flushed at once: they are few and must survive a crash.
//
// Requests run as routines on this component and report on the main thread; nothing blocks and no
// request times out on our side (the start-up sequence runs its own 10-second timer). `address` ends
// with '/', request paths are appended to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/base/SceneSingleton.hpp"
#include "platform/Clock.hpp"

struct CommonInfo {
    std::string country;
    std::string version;
    std::string installversion;
    std::string installtime;  // UTC, "yy-MM-dd H:mm:ss"
    int32_t installday = 0;   // UTC date as yyyyMMdd; 0 until set
};

// The answer of the start-up check.
struct QuillonInitCheckInfo {
    int32_t userState = 0;  // 1 normal; -1 the game must quit; anything else carries nothing more
    bool needUpdate = false;
    std::optional<platform::UtcTime> currentTime;  // the server's clock, when sent and readable
    std::string country;
};

class QuillonCommon : public SceneSingleton<QuillonCommon> {
public:
    // Scene settings; empty ones are filled from the deployment settings in Initialize.
    std::string address;
    std::string gameKey;
    bool testMode = false;   // also switched on by the deployment's "GameServiceTestMode"
    std::string devAddress;  // the development server, used when testMode is set

    static inline std::string userKey;
    static inline CommonInfo commonInfo;

    void Initialize() override;
    // Reads the user key and the install facts, starts the country lookup if still needed, loads the
    // play-time clock and the warehouse logger, then completes at once: nothing waits for the network.
    void Load(std::function<void()> complete) override;

    static std::string GetUserIndex();
    static std::string GenUserKey();
    // `sn` in base 34 over "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789", left-padded with '0' to `fillCount`
    // characters (never cut). A negative `sn` counts as 0.
    static std::string GenAlphabetNumericCode(int64_t sn, int fillCount);

    std::string GetInstallVersion();
    std::string GetInstallTime();
    std::string GetCountryInfo();
    int32_t GetInstallDay();
    // Whole days from local midnight of the install day to the local time now (0 on the install day).
    int32_t GetPlayDay();

    // gameInitCheck: `result` gets the answer, or none when there is no usable one.
    void RequestInitGameInfo(std::function<void(std::optional<QuillonInitCheckInfo>)> result);
    // getcountryinfo: `sendResult` gets (1, country) or (0, none); every status but 1 is a failure, so
    // a caller always hears back unless the reply cannot be read (logged).
    void RequestCountryInfo(std::function<void(int, std::optional<std::string>)> sendResult);

    // The reply of gameInitCheck; none for an empty or unreadable body (logged). Only a successful
    // transfer's body is read: any other outcome is no answer.
    static std::optional<QuillonInitCheckInfo> ParseInitCheckReply(std::string_view body);
    using CountryReply = std::pair<int, std::optional<std::string>>;
    // The reply of getcountryinfo; none (logged) when it cannot be read.
    static std::optional<CountryReply> ParseCountryReply(std::string_view body);

    // Shared date forms: yyyyMMdd and "yy-MM-dd H:mm:ss" of a time (UTC or local, as given).
    static int32_t DayNumber(platform::UtcTime time);
    static std::string FormatShortDateTime(platform::UtcTime time);

private:
    void SetInstallVersion();
    void SetInstallTime();
    void SetCountryInfo();

    engine::Routine InitGameInfoWWW(std::function<void(std::optional<QuillonInitCheckInfo>)> result);
    engine::Routine RequestCountryInfoWWW(std::function<void(int, std::optional<std::string>)> sendResult);
};
