// Owner of the player's eight records (the seven of the design and the desktop settings). Every other part
// reads and changes player data only through these operations; each change sets its record's field and marks
// the record.
//
// Persistence rules:
// - Load reads each record from the save store (primary copy, else its ".bac" backup, else a new
//   record with its Initialize values) and registers it with its SaveInfo. A copy that is missing
//   after the load (never written, or deleted as damaged) is marked so that the first writes after
//   LoadComplete put both copies back.
// - Marked records are written on three cadences counted in real (unscaled) frame time, evaluated in
//   LateUpdate, at most one per frame: every m_allSaveTime (10 s) all marked primaries, every
//   m_importantSaveTime (0.1 s) the marked important primaries, every m_backSaveTime (15 s) the
//   marked backups. Nothing is written before LoadComplete (EnableSave); the times keep counting,
//   so what was changed before is written on the first frame after it.
// - The writes of one cadence go to the preference store in one transaction. A record's flag is
//   cleared only once that transaction is committed; a failed write or commit keeps the flags for
//   the next cadence and delays the next important write by a second.
// - Pause and quit write every marked primary and then flush the store (a full checkpoint). Cadence
//   writes do not flush: a committed write survives the process being killed. A direct write
//   (SaveData::Save(true)) made while the application is paused also flushes, since it may come after
//   the pause flush.
// - Counts and sums saturate at the 32-bit limits instead of wrapping.
//
// - The player is told, in an alert and in the log, when the store was mended from a damaged file
//   (and where the old file is kept), when it is read-only (progress is not kept), when the records
//   were written with another save key (they are kept, nothing is saved), and once when saving starts
//   failing (it is retried on every cadence; the next success says so in the log and ends the
//   failure, so a later one is told again). Alerts wait until the popups can be shown.
//
// Screens and systems that follow the data are reached through PlayerLinks (PlayerLinks.hpp), each
// called only when installed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDailyAttendanceData.hpp"
#include "player/UserData.hpp"
#include "player/UserEventRaceData.hpp"
#include "player/UserOptionData.hpp"
#include "player/UserResourceData.hpp"
#include "player/UserSettingsData.hpp"
#include "player/UserShopData.hpp"
#include "player/UserStageData.hpp"

class QuillonSaveLoad;

class UserDataManager : public SceneSingleton<UserDataManager> {
public:
    struct SaveInfo {
        std::string Key;  // the record's type name
        ::SaveData* UserSaveData = nullptr;
        bool Important = false;
        bool Save = false;    // changed since the last primary write
        bool BackUp = false;  // changed since the last backup write
    };

    // Scene settings: the three cadence thresholds, seconds.
    float m_importantSaveTime = 0.1f;
    float m_allSaveTime = 10.0f;
    float m_backSaveTime = 15.0f;

    bool EnableSave = false;

    // For looking at art: play this run in the given skin and background, owned or not. It is set
    // before start-up and applied once the records are read; it is not saved by itself (a later
    // change to the shop record saves it with the rest).
    struct LookOverride {
        std::optional<::SkinType> Skin;
        std::optional<::BGType> BG;
    };
    static void SetLookOverride(LookOverride look);

    // ---- lifecycle ----
    void Load(std::function<void()> complete) override;
    void LoadComplete() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // ---- saving ----
    // Marks `key` changed (both copies); unknown keys are ignored.
    void SaveData(const std::string& key);
    // Writes one copy of `key` now; false when unknown or the write failed (flags then stay set).
    bool SaveData(const std::string& key, bool isBackup);
    void SaveAll();
    void SaveImportant();
    void SaveBackup();
    void SaveDirect();
    // One frame of the cadence: adds `seconds` to the three counters and runs at most one write.
    void AdvanceCadence(float seconds);
    const SaveInfo* GetSaveInfo(const std::string& key) const;
    const std::vector<SaveInfo>& SaveInfos() const { return m_saveInfoDictionary; }

    // ---- profile, scores and ranks (UserData) ----
    ::Mode GetMode() const { return m_userData.Mode; }
    void SetMode(::Mode mode);
    int32_t GetFruitRefillCount() const { return m_userData.FruitRefillCount; }
    void SetFruitRefillCount(int32_t count);
    bool GetInAppReview() const { return m_userData.InAppReview; }
    void SetInAppReview(bool value);
    bool GetGameEndReview() const { return m_userData.GameEndReview; }
    void SetGameEndReview(bool value);
    bool GetReview() const { return m_userData.Review; }
    void SetReview(bool value);
    const std::optional<std::string>& GetUserName() const { return m_userData.UserName; }
    void SetUserName(std::optional<std::string> name);
    const std::optional<std::string>& GetUserCountryCode() const { return m_userData.ContryCode; }
    void SetUserCountryCode(std::optional<std::string> code);

    int32_t GetCumulativeScore() const { return m_userData.CumulativeScore; }
    int32_t GetCumulativeGameSet() const { return m_userData.CumulativeGameSet; }
    int32_t GetCumulativeGoldCount() const { return m_userData.CumulativeGoldCount; }
    int32_t GetCumulativeWatermelonCount() const { return m_userData.CumulativeWatermelonCount; }
    void SetCumulativeWatermelonCount(int32_t count);

    int32_t GetTotalScoreRank() const { return m_userData.TotalScoreRank; }
    void SetTotalScoreRank(int32_t rank);
    int32_t GetTotalScore() const { return m_userData.TotalScore; }
    void SetTotalScore(int32_t score);
    int32_t GetTotalWatermelonCountRank() const { return m_userData.TotalWatermelonRank; }
    void SetTotalWatermelonCountRank(int32_t rank);
    int32_t GetTotalWatermelonCount() const { return m_userData.TotalWatermelonCount; }
    void SetTotalWatermelonCount(int32_t count);

    int32_t GetWeeklyWorldRank() const { return m_userData.WeeklyWorldRank; }
    void SetWeeklyWorldRank(int32_t rank);
    int32_t GetDailyWorldRank() const { return m_userData.DailyWorldRank; }
    void SetDailyWorldRank(int32_t rank);
    // Stored only when no rank is stored yet (negative) or the new one is better (smaller).
    int32_t GetWeeklyNationalRank() const { return m_userData.WeeklyNationalRank; }
    void SetWeeklyNationalRank(int32_t rank);
    int32_t GetDailyNationalRank() const { return m_userData.DailyNationalRank; }
    void SetDailyNationalRank(int32_t rank);
    int32_t GetWeeklyMyBestScore() const { return m_userData.WeeklyMyBestScore; }
    void SetWeeklyMyBestScore(int32_t score);
    int32_t GetDailyMyBestScore() const { return m_userData.DailyMyBestScore; }
    void SetDailyMyBestScore(int32_t score);
    // Writing a reset time also resets that period's ranks and best score to −1, clears the
    // leaderboard cache of the period and refreshes the rank page.
    int32_t GetWeeklyRankResetTime() const { return m_userData.WeeklyRankResetTime; }
    void SetWeeklyRankResetTime(int32_t time);
    int32_t GetDailyRankResetTime() const { return m_userData.DailyRankResetTime; }
    void SetDailyRankResetTime(int32_t time);

    // Records a finished game; answers the 0-based position of the score in the list (highest first;
    // a score equal to an earlier one goes ahead of it).
    int32_t AddScore(int32_t score);
    // For a 1-based rank: the score and its day, or −1 and −1 when there is no such entry.
    void GetScore(int32_t rank, int32_t& score, int32_t& day) const;

    // ---- update reward (plain keys "Version" and "UpdateReward") ----
    // The version stored when the player chose to update; the running version is stored first when
    // there is none.
    std::string GetUpdateVersion();
    void SetUpdateVersion(const std::string& version);
    bool GetUpdateReward();
    void SetUpdateReward(bool value);

    // ---- owned and selected looks (UserShopData) ----
    ::SkinType GetSkinType() const { return m_userShopData.SkinType; }
    void SetSkinType(::SkinType skinType);
    ::BGType GetBGType() const { return m_userShopData.BGType; }
    void SetBGType(::BGType bgType);
    void AddSkinType(::SkinType skinType);
    void AddBGType(::BGType bgType);
    bool IsContainsSkin(::SkinType skinType) const { return m_userShopData.IsContainsSkin(skinType); }
    bool IsContainsBG(::BGType bgType) const { return m_userShopData.IsContainsBG(bgType); }
    const std::vector<::SkinType>& GetSkinTypeList() const { return m_userShopData.SkinList; }
    bool GetFreeEditName() const { return m_userShopData.FreeEditName; }
    void SetFreeEditName(bool value);

    // ---- options (UserOptionData) ----
    bool GetNoti() const { return m_userOptionData.Noti; }
    void SetNoti(bool value);  // false also cancels every scheduled notification
    bool GetNotiPermission() const { return m_userOptionData.NotiPermission; }
    void SetNotiPermission(bool value);
    // Whether the one-time notification permission request has been made (a plain key, so the
    // option record keeps the form older builds read); NotiPermission then holds its answer.
    bool GetNotiPermissionAsked();
    void SetNotiPermissionAsked(bool value);
    bool GetHaptic() const { return m_userOptionData.Haptic; }
    void SetHaptic(bool value);
    bool GetSFX() const { return m_userOptionData.SFX; }
    void SetSFX(bool value);
    bool GetBGM() const { return m_userOptionData.BGM; }
    void SetBGM(bool value);
    bool GetSendLog() const { return m_userOptionData.SendLog; }
    void SetSendLog(bool value);

    // ---- desktop settings (UserSettingsData); values are clamped to their ranges ----
    const UserSettingsData& GetUserSettingsData() const { return m_userSettingsData; }
    void SetMusicVolume(int32_t percent);
    void SetSoundVolume(int32_t percent);
    void SetLanguage(int32_t language);  // UserSettingsData::kAutomaticLanguage or a language
    void SetPauseOnFocusLoss(bool value);
    void SetColourBlind(bool value);

    // ---- saved stage (UserStageData) ----
    // Replaces the saved game; the list is taken over. `direct` also writes the record at once.
    void SaveStageData(int32_t score, int32_t watermelonCount, bool revive,
                       std::vector<ObjectSaveData> dataList, StepType first, StepType second, bool direct);
    bool IsStageSaveData() const { return !m_userStageData.SaveData.empty(); }
    const std::vector<ObjectSaveData>& GetStageData(int32_t& score, int32_t& watermelonCount,
                                                    bool& enableRevive, StepType& first,
                                                    StepType& second) const;
    // Forgets the fruits and the two waiting sizes; score, watermelons and revive flag stay.
    void ClearStageData();

    // ---- resources (UserResourceData) ----
    int32_t GetGold() const { return m_userResourceData.Gold; }
    void AddGold(int32_t count);
    // Spends `count` coins if there are that many; false (nothing changed) otherwise.
    bool UseGold(int32_t count);
    int32_t GetGoldRefillCount() const { return m_userResourceData.GoldRefillCount; }
    bool UseGoldRefill();
    // Restores today's free coin gifts and sets the next reset to tomorrow's day number.
    void DailyReset();
    int32_t GetDailyResetNextTime() const { return m_userResourceData.DailyResetTime; }
    void SetDailyResetNextTime(int32_t day);
    int32_t GetHeart() const { return m_userResourceData.Heart; }
    // Clamps to 0..HeartMaxCount; spending the first heart of a full stock starts the refill period;
    // re-evaluates the heart scheduler.
    void SetHeart(int32_t value);
    int32_t GetHeartRefillStartTime() const { return m_userResourceData.HeartRefillStartTime; }
    void SetHeartRefillStartTime(int32_t time);
    void AddItemCount(ItemType itemType, int32_t count);
    bool UseItem(ItemType itemType);
    int32_t GetItemCount(ItemType itemType) const;
    // Coins granted but still flying to the counter, by effect id (see UserResourceData).
    void AddDelayedGold(int32_t id, int32_t count);
    void RemoveDelayedGold(int32_t id);
    void SyncDelayedGold();
    int32_t GetDelayedGold() const;  // all coins still pending

    // ---- race (UserEventRaceData) ----
    ::EventRaceState GetEventRaceState() const { return m_userEventData.EventRaceState; }
    void SetEventRaceState(::EventRaceState state);
    int32_t GetEventRaceEventTime() const { return m_userEventData.EventTime; }
    void SetEventRaceEventTime(int32_t time);
    bool GetEventRaceClaimPrize() const { return m_userEventData.ClaimPrize; }
    void SetEventRaceClaimPrize(bool value);
    // Changes phase: Wait, Start and End store the state with EventTime = now + the phase's length;
    // Running also starts a new race (score 0, prize unclaimed, no opponents yet). Then marks the
    // record and calls PlayerLinks::Get().EventRacePhaseChanged. None or another value changes nothing.
    void SetEventRace(::EventRaceState state);
    // For the race event's own changes (opponents): the record, marked as changed.
    UserEventRaceData& EditEventRaceData();
    // userNo 0 is the player (MyScore += addScore); any other is that opponent (its Score +=
    // addScore, its LastCheckTime = now). Saturates instead of wrapping.
    void SetEventRaceScore(int32_t userNo, int32_t addScore);
    int32_t GetEventRaceScore(int32_t userNo) const;
    // The largest of the player's and the four opponents' scores.
    int32_t GetEventRaceTopScore() const;
    // The opponent `userNo` (1 to 4); none for the player or a missing opponent.
    const EventRaceHumanInfo* GetEventRanceInfo(int32_t userNo) const;
    // For 0 the player's figure, name and country; otherwise the opponent's (0 and empty if missing).
    int32_t GetEventRaceCharacterNo(int32_t userNo) const;
    std::string GetEventRaceName(int32_t userNo) const;
    std::string GetEventRaceCountryCode(int32_t userNo) const;

    // ---- attendance (UserDailyAttendanceData) ----
    // For the attendance calendar's own operations: the record, marked as changed.
    UserDailyAttendanceData& EditDailyAttendanceData();
    int32_t GetDailyAttendanceCurrentDay() const { return m_userDailyAttendanceData.CurrentDay; }
    // A day past the last one starts the calendar again (ResetDailyAttendance).
    void SetDailyAttendanceCurrentDay(int32_t day);
    // Day 1, nothing claimed.
    void ResetDailyAttendance();
    // Stores what was claimed on the current day (or on `day`), replacing what was there.
    void CheckDailyAttendanceReceiveReward(UserDailyAttendanceData::ReceiveType receiveType);
    void CheckDailyAttendanceReceiveReward(int32_t day, UserDailyAttendanceData::ReceiveType receiveType);
    UserDailyAttendanceData::ReceiveType GetDailyAttendanceReceiveType(int32_t day) const;
    // Something was claimed on `day`.
    bool IsDailyAttendanceReceiveReward(int32_t day) const;
    // alter false: the main reward was claimed (Claim, OneMore); true: the alternative (AlterClaim,
    // AlterOneMore).
    bool IsDailyAttendanceReceiveReward(int32_t day, bool alter) const;
    // The day's reward was claimed a second time after an advert.
    bool IsDailyAttendanceOneMoreReceiveReward(int32_t day) const;

    // ---- the records, read-only ----
    const UserData& GetUserData() const { return m_userData; }
    const UserResourceData& GetUserResourceData() const { return m_userResourceData; }
    const UserShopData& GetUserShopData() const { return m_userShopData; }
    const UserOptionData& GetUserOptionData() const { return m_userOptionData; }
    const UserEventRaceData& GetUserEventRaceData() const { return m_userEventData; }
    const UserDailyAttendanceData& GetUserDailyAttendanceData() const { return m_userDailyAttendanceData; }
    const UserStageData& GetUserStageData() const { return m_userStageData; }

    float ImportantSaveTime() const { return m_important_saveTime; }
    // What the player is still to be told about the saves, oldest first.
    const std::vector<std::string>& PendingNotices() const { return m_notices; }
    bool SavingFails() const { return m_saveFailing; }

private:
    static LookOverride& LookOverrideSlot();
    void LoadAll(QuillonSaveLoad* store);
    template <class T>
    void LoadRecord(QuillonSaveLoad* store, T& slot, bool important);
    SaveInfo* Find(const std::string& key);
    void Mark(const ::SaveData& record);
    // Writes one copy of every record `due` picks, in one transaction; flags clear on commit.
    template <class Pick>
    bool WriteCopies(bool isBackup, Pick&& due);
    void FlushStore();
    void TellStoreCondition(QuillonSaveLoad* store);
    void Tell(std::string message);
    void ShowNotices(float seconds);
    void NoteWriteResult(bool ok);
    // A stored race that cannot be shown or run (a running or ended race without its four opponents,
    // an unknown phase) ends as Wait.
    void RepairEventRace();
    void SetRankResetTime(int32_t& resetTime, int32_t& worldRank, int32_t& nationalRank, int32_t& bestScore,
                          int32_t time, int32_t periodType);

    float m_important_saveTime = 0;
    float m_not_important_saveTime = 0;
    float m_backup_saveTime = 0;
    std::vector<SaveInfo> m_saveInfoDictionary;  // in load order
    std::vector<std::string> m_notices;
    float m_noticeWait = 0;
    bool m_saveFailing = false;  // the player was told; cleared by the next write that lands

    UserData m_userData;
    UserResourceData m_userResourceData;
    UserShopData m_userShopData;
    UserOptionData m_userOptionData;
    UserSettingsData m_userSettingsData;
    UserEventRaceData m_userEventData;
    UserDailyAttendanceData m_userDailyAttendanceData;
    UserStageData m_userStageData;
};
