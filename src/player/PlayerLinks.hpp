// PlayerLinks: the player records' calls to the parts that show or follow them and live above them:
// the status bar, the shop, skin and rank pages, the lobby colours, the skin art, the leaderboard
// cache, the notifications, the reward fly-in effects and the race event.
//
// Rules (the table follows app/base/LinkTable.hpp):
// - No data operation depends on a link being there: an empty one is skipped (an empty PlayCoinFly
//   credits the coins at once).
// - A link runs after the data has changed, so it reads the new values through UserDataManager.
// - The game's receivers are installed by app/GameLinks.cpp and look their screen or manager up when
//   called; a link whose screen is not on show does nothing or answers none.
// - Links must not throw; they run inside data operations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/LinkTable.hpp"
#include "app/base/LookTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"
#include "player/UserEventRaceData.hpp"

// One coin effect of a reward: the pooled effect of type EffectType (Resource_SpreadFly = 2) taken
// in the interface effect layer, played with the four parameters {Start, Target, Range, Coins}.
// Range is in the layer's units (reference pixels of the interface), like the effect templates'
// distances and speeds, so a burst looks the same at every window size.
struct CoinFly {
    static constexpr int32_t kResource_Spread = 1;     // the EffectType values: coins that only burst out
    static constexpr int32_t kResource_SpreadFly = 2;  // and coins that fly on to the counter
    static constexpr float kBurstNear = 60;            // how far a coin bursts out, at least and at most
    static constexpr float kBurstFar = 180;

    int32_t EffectType = kResource_SpreadFly;
    engine::Vector3 Start{};
    engine::Vector3 Target{};  // the status bar's coin counter (UIController_Status.m_moneyTarget)
    engine::Vector2 Range{kBurstNear, kBurstFar};
    int32_t Coins = 0;  // this effect's share
};

// One row of the attendance calendar, as the calendar's table holds it.
struct AttendanceRow {
    int32_t Day = 0;
    RewardType RewardItemType = RewardType::None;
    int32_t RewardItemValue = 0;  // for a Skin, the SkinType value
    RewardType AlternativeRewardItemType = RewardType::None;
    int32_t AlternativeRewardValue = 0;
};

struct PlayerLinks : LinkTable<PlayerLinks> {
    // ---- the status bar (UIController_Status) ----
    std::function<void()> SetGoldCount;   // gold was added or spent
    std::function<void()> SetHeartCount;  // hearts changed
    // World positions of MoneyTarget and ProfileTarget; none while no status bar is shown.
    std::function<std::optional<engine::Vector3>()> MoneyTarget;
    std::function<std::optional<engine::Vector3>()> ProfileTarget;

    // ---- pages and managers ----
    std::function<void()> ShopRefreshItem;  // UIShop.RefreshItem: granted items landed
    std::function<void()> SkinSetSkin;      // UISkin.SetSkin: owned or selected skin changed
    std::function<void()> RankSetContent;   // UIRank.SetContent: a rank period was reset
    std::function<void()> LobbySetUIColor;  // UILobbyPageController.SetUIColor: background changed
    std::function<void(SkinType)> OnLoadSpriteAndTemplate;  // SkinManager: the selected skin changed
    // LeaderboardManager.ResetRankInfo with the PeriodType value: Monthly = 0 (the weekly boards),
    // Weekly = 1 (the daily boards).
    std::function<void(int32_t periodType)> ResetRankInfo;
    std::function<void()> CancelAllNotification;  // NotificationManager: notifications were switched off
    // ---- what the notifications read from above (NotificationManager) ----
    std::function<bool()> IsGameInitialized;  // the start-up sequence has finished; empty: it has
    std::function<std::string(const std::string& id)> GetLanguage;  // the localised text; empty: the id
    std::function<void(const std::string& name)> LogDesignEvent;    // an analytics design event

    // ---- reward effects (EffectManager) ----
    // Plays one coin effect and sets its EndCallback to `onEnd`; answers the id that the effect's
    // EndCallbackParameters will carry at index 0 (the effect object's instance id), or none when no
    // effect could be made. The effect calls `onEnd` once, when it arrives at the counter (or is
    // returned early by its own ReturnEffect). It must not call it from inside PlayCoinFly itself;
    // if it does, the coins are credited at once all the same. An effect dropped without its
    // callback (the pool's Clear) loses nothing: its coins stay pending until the next lobby entry.
    std::function<std::optional<int32_t>(const CoinFly& fly, std::function<void(const Parameters&)> onEnd)>
        PlayCoinFly;
    // One Resource_ItemFly effect of `itemType` from `start` to `target` (decoration only).
    std::function<void(ItemType itemType, engine::Vector3 start, engine::Vector3 target)> PlayItemFly;

    // ---- the race event (EventManager) ----
    std::function<void()> CheckEventRace;  // EventManager.CheckEvent_Race: opponents up to date
    // After SetEventRace stored a new phase and marked the record: the race side draws the opponents
    // on Running (through EditEventRaceData), refreshes its popup on End and sends its design events.
    std::function<void(EventRaceState)> EventRacePhaseChanged;
    // TableNickname.GetRandomNicknameList: count + 1 distinct names (maybe fewer); empty: none.
    std::function<std::vector<std::string>(int32_t count)> GetRandomNicknameList;
    // The name of a random flag sprite (SpriteManager.GetRandomFlagSprite); empty: none.
    std::function<std::string()> GetRandomFlagName;
    std::function<void()> EventRacePopupSetContent;  // UIPopup_EventRace.SetContent, when it is open

    // ---- the attendance calendar (DailyManager) ----
    // TableDailyAttendance.GetDailyAttendance; none without the table or the row.
    std::function<std::optional<AttendanceRow>(int32_t day)> GetDailyAttendance;
    std::function<void()> HomeSetDailyAttendanceButton;  // UIHome.SetDailyAttendanceButton
    std::function<void()> DailyAttendancePopupRefresh;   // UIPopup_DailyAttendance content and buttons
};
