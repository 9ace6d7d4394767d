// The start-up sequence and the top-level game steps.
//
// Start-up runs strictly one step after another, each started from the previous one's completion:
// the version check (at most 10 s, skipped offline), tables, localisation, player records, the ad and
// analytics services, a one-second pause, the managers' Load in a fixed order, the remote
// configuration, a one-second pause, the managers' LoadComplete, and the lobby.
//
// No failure strands the player on the loading screen: an exception in the first step or in the
// manager load step is reported to the game services and start-up goes on as an offline start
// would; a service start that never reports back is given up on after kServiceStartTimeout seconds.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "services/LeaderboardManager.hpp"

class GameManager : public SceneSingleton<GameManager> {
public:
    enum class Store : int32_t { GooglePlay = 0, AppStore = 1, AmazonStore = 2, MiStore = 3 };

    static constexpr float kInitCheckTimeout = 10.0f;
    static constexpr float kServiceStartTimeout = 10.0f;

    Store m_curStore = Store::GooglePlay;  // scene setting
    ::GameStep GameStep = ::GameStep::Loading;
    bool IsInitialize = false;

    void Initialize() override;

    static void OnGameStart();
    static void InitCheck(std::function<void(int)> callback);
    // Builds the list of managers to load and loads them one after another. `action` is not used.
    void Load(std::function<void()> action) override;
    void LoadProcess(std::vector<ISceneSingleton*> loadList, bool first, int count);
    // A second later: every manager's LoadComplete, the start-up event, the lobby and the update reward.
    void LoadComplete() override;

    // A one-shot callback after `time` seconds of game time; the handle cancels it.
    engine::RoutineHandle Delay(float time, std::function<void()> callback);

    // Goes to the lobby, in front of a fresh idle stage of the player's background.
    void Home();
    // Replaces the stage with a fresh one of the player's background.
    void SetStage();
    // Starts a game: costs a heart (or offers a refill when none is left). With `newGame` the saved
    // game is discarded, but only once a game really starts: no heart keeps it for a later Continue.
    void LoadStage(bool newGame = false);
    // A game has ended: race score, best scores and leaderboard submissions at once; the saved game
    // is cleared; kGameEndDelay seconds later the review prompt, the new-rank popup and the
    // game-end screen.
    void GameEnd();
    // Asks for a store review, at most once per player.
    void AcitveReview();

    static constexpr float kGameEndDelay = 2.0f;
    static constexpr float kFirstGameHintSeconds = 5.0f;
    static constexpr int32_t kMinBeatPercentage = 30;
    // The share of today's players a daily rank beats, as the new-rank popup shows it: 100 for the
    // first, else floor((1 - rank / total) x 100) in single precision; -1 (no popup) below
    // kMinBeatPercentage, for no rank (0) or when the total is unknown.
    static int32_t BeatPercentage(int32_t rank, int32_t totalUserCount);

    // "Fetch this tab again" after a sent score: the Rank page's ResetRankRefreshTime unless a test
    // put its own receiver here.
    std::function<void(RankTabType)> ResetRankRefreshTime;

    // Compares dotted versions field by field as numbers ("1.3.0" > "1.2.10"); none when either
    // is not a dotted list of decimal numbers.
    static std::optional<int> CompareVersions(const std::string& a, const std::string& b);
    // The last start-up act: grants the update reward when the stored version is older than the running one.
    void CheckUpdateReward();

    // Game seeds. Every game's draws come from its seed (Stage::SeedRandom). After SetGameSeeds(first)
    // the n-th game started from then on (n from 0) gets GameSeedAt(first, n); SetNextGameSeed gives
    // the next game exactly `seed` (a replay); otherwise a game draws its seed from the system.
    void SetGameSeeds(uint32_t first);
    void SetNextGameSeed(uint32_t seed) { m_nextSeed = seed; }
    static uint32_t GameSeedAt(uint32_t first, uint32_t n);
    uint32_t GameSeed() const { return m_gameSeed; }
    // Called as a game is about to start (heart paid, nothing of the game made yet), with its seed
    // and whether it is a new game rather than a continued one: where a recording begins.
    std::function<void(uint32_t seed, bool newGame)> GameStarting;
    // Called instead of starting when the game's content is broken (LoadStage refused it), with the
    // reason; the bot stops on it.
    std::function<void(const std::string& reason)> GameRefused;

    // Whether the stage of the selected background and every fruit of the selected skin build; false
    // with the first fault in `reason`.
    static bool CheckGameContent(std::string* reason);

    // A game in play stands still while the application is paused (window minimised, or unfocused
    // while the player's focus pause is on) and goes on where it was on resume.
    void OnApplicationPause(bool paused) override;

    // True once the start-up sequence has called Home.
    bool StartupFinished() const { return m_startupFinished; }

private:
    static void ContinueAfterCheck();
    void AfterSdkStart(bool appTracking);
    void AfterAnalytics();
    void StartLoadList();
    void RunRemoteConfig(bool first);

    void MarkRankTab(RankTabType tab) const;
    engine::Routine DelayRoutine(float time, std::function<void()> callback);
    bool m_startupFinished = false;
    bool m_loadListDone = false;
    uint64_t m_gameSerial = 0;  // counts started games, so a late game-end step knows its game
    std::optional<uint32_t> m_nextSeed;
    std::optional<uint32_t> m_seedBase;
    uint32_t m_seededGames = 0;
    uint32_t m_gameSeed = 0;
    std::optional<float> m_pausedTimeScale;  // the time scale to give back on resume
};

VDD_ENUM_NAMES(GameManager::Store, {{"GooglePlay", GameManager::Store::GooglePlay},
                                    {"AppStore", GameManager::Store::AppStore},
                                    {"AmazonStore", GameManager::Store::AmazonStore},
                                    {"MiStore", GameManager::Store::MiStore}});
