// The leaderboard client: the player's public profile (display name and country), score submissions
// after each game, the player's own rank, the two kinds of rank lists (the top of a board and the
// rows around the player), and a memory cache of fetched lists from which the ranking screens draw.
//
// A board is a (PeriodType, RegionType) pair. The lobby's "weekly" tabs show the service period
// Monthly and its "daily" tabs the service period Weekly; Total with Score or Vexa are the two
// running-total boards (points, watermelons). The profile lives in the preference store under
// "QuillonLBUserInfo" (its JSON) and at the service.
//
// Every request operation starts a routine and returns at once; reports arrive on the main thread.
// A callback may be empty: its report is skipped. The calls are virtual so that screen tests can
// answer them without a network. Main thread only.
//
// A request whose transfer fails is logged ("Rank Error ") and sent once more, unchanged; a second
// failure gives the failure report. A score or total that fails twice goes into the outbox
// ("QuillonLBOutbox" in the preference store, at most OutboxLimit entries, oldest dropped first) and
// is sent again at the next start and after the next game, until the service answers or its board's
// period has ended (a daily entry at the next 00:00 UTC, a weekly one at the next Monday 00:00 UTC;
// totals never end). Every total carries a "requestID", kept with it in the outbox, so that the
// service adds a game once however often it is sent. The player record's name and country are
// reached through ServiceLinks.
//
// A best score (ScoreType::Set) goes with the replay of the game that made it (ScoreReplays), in the
// form field "replay" (Base64 of the file's bytes; a replay too large for the field is left off). A
// game still being recorded is waited for a few frames, as its replay is finished at the end of the
// frame the game ended in. The replay is kept on disk under the submission's id, noted as in flight
// ("QuillonLBInFlight") while it is sent, and goes into the outbox with the score when both attempts
// fail; it is deleted once the service answers, or with its entry. At the next start, submissions
// still in flight (the process ended first) move into the outbox, and kept replays of no entry are
// deleted. A replay that is lost or damaged on disk is left off: the score goes without it, and so it
// does to a service that refuses the form as too large (HTTP 413).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/base/SceneSingleton.hpp"
#include "engine/Routine.hpp"
#include "engine/Template.hpp"
#include "platform/WebRequest.hpp"

enum class ScoreType : int32_t { Set = 0, Inc = 1 };
enum class RegionType : int32_t { All = 0, Country = 1, Score = 2, Vexa = 3 };
enum class PeriodType : int32_t { Monthly = 0, Weekly = 1, Total = 2 };

// The lobby's rank tabs (the "weekly" tabs show the service period Monthly, the "daily" ones Weekly).
enum class RankTabType : int32_t {
    None = -1,
    Weekly_World = 0,
    Weekly_National = 1,
    Daily_World = 2,
    Daily_National = 3,
    Total_Score = 4,
    Total_Watermelon = 5,
};

// The player's profile as the service knows it; stored and sent as {"UserName":"..","CountryCode":".."}.
struct QuillonRankUserInfo {
    std::string UserName;
    std::string CountryCode;
};

// What the service says of a row's score: proven by its replay, waiting to be, or neither. None: the
// service does not check scores (the row's profile carries no "ScoreCheck").
enum class ScoreCheck : int32_t { None = 0, Unverified = 1, Pending = 2, Verified = 3 };

// One row of a list.
struct QuillonRankInfo {
    std::string UserKey;
    int32_t Rank = 0;
    int32_t Score = 0;
    std::optional<QuillonRankUserInfo> metaInfo;  // never none once a list has been parsed
    ScoreCheck Check = ScoreCheck::None;
};

// A list, rows in the order received.
struct QuillonGetRankInfo {
    std::vector<QuillonRankInfo> userList;
};

class LeaderboardManager : public SceneSingleton<LeaderboardManager> {
public:
    using ChangeNameResult = std::function<void(int32_t result)>;
    using SendScoreResult = std::function<void(int32_t rank, int32_t scoreResult, int32_t totalUserCount)>;
    using SendTotalScoreResult =
        std::function<void(int32_t result, RegionType type, int32_t rank, int32_t score)>;
    using MyRankResult =
        std::function<void(RegionType region, const std::string& country, int32_t rank, int32_t score)>;
    using RankListResult = std::function<void(RegionType region, const std::string& country,
                                              const std::optional<QuillonGetRankInfo>& result)>;

    // Scene settings; empty ones are filled from the deployment settings in Initialize.
    std::string address;     // base URL; request paths begin with '/'
    std::string gameKey;     // the game's code at the service
    std::string encryptKey;  // 32 ASCII characters, the payload cipher's key

    QuillonRankUserInfo userInfo;

    void Initialize() override;
    // Runs InitUserInfo, then completes at once (nothing waits for the network).
    void Load(std::function<void()> complete) override;
    void InitUserInfo();

    virtual void ChangeUserName(const std::string& name, ChangeNameResult sendResult);
    // Sends a finished game's score to the daily and weekly boards.
    virtual void RequestSendScore(int32_t score, int32_t updateType, ScoreType type,
                                  SendScoreResult sendResult);
    // Adds a finished game's amount to a lifetime board; `type` must be Score or Vexa.
    virtual void RequestSendTotalScore(RegionType type, int32_t score, SendTotalScoreResult resultCallback);
    virtual void RequestGetMyRank(RegionType region, PeriodType period, MyRankResult sendResult);
    virtual void RequestGetRankListTop(int32_t amount, RegionType region, PeriodType period,
                                       RankListResult sendResult);
    virtual void RequestGetMyRankList(int32_t amount, RegionType region, PeriodType period,
                                      RankListResult sendResult);

    // The cached list of a board: the top list when `topRank`, else the rows around the player.
    virtual const QuillonGetRankInfo* GetRankInfo(PeriodType periodType, RegionType regionType,
                                                  bool topRank) const;
    // Forgets every cached list of `periodType`.
    virtual void ResetRankInfo(PeriodType periodType);

    static constexpr size_t OutboxLimit = 20;
    static constexpr const char* OutboxKey = "QuillonLBOutbox";
    static constexpr const char* UserInfoKey = "QuillonLBUserInfo";
    static constexpr const char* InFlightKey = "QuillonLBInFlight";
    static constexpr int kReplayWaitFrames = 5;

    // Sends what the outbox holds, one entry after another; a failed transfer leaves the rest for the
    // next time. Nothing is reported. Does nothing while a resend is running.
    void ResendOutbox();

protected:
    std::map<PeriodType, std::map<RegionType, std::map<bool, QuillonGetRankInfo>>> m_rankInfoDictionary;

private:
    // Called with the finished request, or none when both attempts failed.
    using ReplyHandler = std::function<void(const platform::WebRequest* reply)>;

    void Send(const std::string& path, platform::FormFields fields, const char* failureLog,
              ReplyHandler handle);
    engine::Routine SendWWW(std::string path, platform::FormFields fields, const char* failureLog,
                            ReplyHandler handle);
    engine::Routine ResendOutboxWWW();

    void StoreUserInfo();
    void SendUserInfo(std::function<void(int32_t result)> done);
    void SyncRecordName();
    std::string CountryCodeFor(RegionType region) const;
    platform::FormFields ScoreFields(int32_t score, int32_t updateType, ScoreType type) const;
    platform::FormFields TotalScoreFields(RegionType type, int32_t score, const std::string& requestID) const;
    void RequestRankList(const char* path, const char* errorLog, bool topRank, int32_t amount,
                         RegionType region, PeriodType period, RankListResult sendResult);
    void AddToOutbox(nlohmann::json entry);
    engine::Routine SendScoreWithReplay(int32_t score, int32_t updateType, ScoreType type,
                                        SendScoreResult sendResult);
    void SendScore(int32_t score, int32_t updateType, ScoreType type, std::optional<std::string> replay,
                   SendScoreResult sendResult);
    static nlohmann::json ScoreEntry(const std::string& id, int32_t score, int32_t updateType, ScoreType type,
                                     bool replay);
    void RecoverInFlight();

    engine::RoutineHandle m_outboxRoutine;
};

VDD_ENUM_NAMES(ScoreType, {{"Set", ScoreType::Set}, {"Inc", ScoreType::Inc}});
VDD_ENUM_NAMES(RegionType, {{"All", RegionType::All},
                            {"Country", RegionType::Country},
                            {"Score", RegionType::Score},
                            {"Vexa", RegionType::Vexa}});
VDD_ENUM_NAMES(PeriodType, {{"Monthly", PeriodType::Monthly},
                            {"Weekly", PeriodType::Weekly},
                            {"Total", PeriodType::Total}});
