/*
 * Holds the player's records in memory and decides when they are written. Loading fills the
 * records, lists them with their write flags, lets them repair themselves, and only then reports
 * the state of the store. From there a change goes through a method that edits the record and
 * marks it; the per-frame cadence later writes the marked records in one batch and clears a flag
 * once its write is committed. Main and backup copies have separate flags and timers, and the
 * timed writes do nothing until LoadComplete has been called. Problems worth telling the player
 * are queued and shown one at a time.
 */
#include "player/UserDataManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>

#include "app/base/PopupGateway.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "platform/Services.hpp"
#include "player/UserScheduleManager.hpp"
#include "services/QuillonSaveLoad.hpp"

namespace {

constexpr int32_t kPeriodMonthly = 0;  // carries the weekly boards
constexpr int32_t kPeriodWeekly = 1;   // carries the daily boards

// Pins a 64-bit value to the 32-bit range instead of letting the cast wrap: 2147483650 becomes
// 2147483647.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Adds in 64 bits and then clamps, so a counter at its limit stays there: 2147483647 plus 5 is
// still 2147483647, where a plain 32-bit addition would be undefined behaviour.
int32_t SatAdd(int32_t a, int64_t b) {
    return Clamp32(static_cast<int64_t>(a) + b);
}

// Without a TimeManager the time is 0, so callers need no null check of their own; Today does the
// same for the day number.
int32_t Now() {
    auto* time = TimeManager::Instance();
    return time ? time->GetCurrentTime() : 0;
}

int32_t Today() {
    auto* time = TimeManager::Instance();
    return time ? time->GetCurrentDay() : 0;
}

// Text the store can always serialise: the JSON writer refuses invalid UTF-8, and a record that can
// never be written again would lose every later change to it.
std::optional<std::string> SafeText(std::optional<std::string> text) {
    if (!text) return text;
    // A trial run of the strict writer, whose text is thrown away: it throws on invalid UTF-8, and
    // valid text is returned unchanged.
    try {
        (void)nlohmann::json(*text).dump();
        return text;
    } catch (const nlohmann::json::exception&) {
    }
    // The replacing writer yields valid but quoted and escaped JSON text; parsing it back below
    // removes the quotes and escapes again.
    const auto replaced =
        nlohmann::json(*text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    spdlog::warn("UserDataManager: a text with invalid UTF-8 was stored with replacement characters");
    return nlohmann::json::parse(replaced).get<std::string>();
}

}  // namespace

// A record asks for its own saving here and is found by its TypeName. The plain call only marks
// both copies; with direct the main copy is also written at once, while the backup stays marked
// for its own timer. Without a manager nothing happens.
void SaveData::Save(bool direct) {
    auto* users = UserDataManager::Instance();
    if (!users) return;
    const std::string key = TypeName();
    users->SaveData(key);
    if (direct) users->SaveData(key, false);
}

// ---- lifecycle ----

UserDataManager::LookOverride& UserDataManager::LookOverrideSlot() {
    // A function-local static needs no manager instance, so the look can be chosen before one
    // exists.
    static LookOverride look;
    return look;
}

void UserDataManager::SetLookOverride(LookOverride look) {
    // LoadAll is what reads this, so it has to be set before the records are loaded to affect the
    // run.
    LookOverrideSlot() = look;
}

// Ends in complete() on either path. Without a store the records get their defaults and complete
// runs before this returns; otherwise both wait for the store's callback.
void UserDataManager::Load(std::function<void()> complete) {
    auto* store = QuillonSaveLoad::Instance();
    if (!store) {
        spdlog::error("UserDataManager: no save store; the player's data is not kept this run");
        LoadAll(nullptr);
        complete();
        return;
    }
    engine::Ref<UserDataManager> self(this);
    engine::Ref<QuillonSaveLoad> saveLoad(store);
    store->Load([self, saveLoad, complete] {
        // The manager may be gone by the time the store answers, hence the test; complete still
        // runs so that whoever waits for it is not left hanging.
        if (self) self->LoadAll(saveLoad.Get());
        complete();
    });
}

// Fills one record and enters it in the save list. The list keeps the record's address, which is
// how Mark recognises it later, so slot must be a member that stays in place as long as the list
// does.
template <class T>
void UserDataManager::LoadRecord(QuillonSaveLoad* store, T& slot, bool important) {
    const std::string key = slot.TypeName();
    if (store) {
        slot = store->LoadData<T>(key, false);
    } else {
        // A fresh object first, then Initialize, so nothing survives from an earlier load.
        slot = T{};
        slot.Initialize();
    }
    // Both write flags start clear: a record just read needs no write unless a copy turns out to
    // be missing.
    SaveInfo info{key, &slot, important, false, false};
    if (store) {
        // Put back a copy that is missing (first run, or deleted as damaged) on the first writes, so
        // the record is never left with a single copy longer than it must.
        info.Save = !QuillonSaveLoad::Exists(key);
        info.BackUp = !QuillonSaveLoad::Exists(QuillonSaveLoad::GetKey(key, true));
    }
    m_saveInfoDictionary.push_back(std::move(info));
}

// Works in a fixed order: read and list the records, run their AfterLoad hooks, repair the race,
// apply the look for this run, then tell the store that loading is over. A null store is accepted
// and gives default records.
void UserDataManager::LoadAll(QuillonSaveLoad* store) {
    // Loading again must not list a record twice, because Find and Mark stop at the first match.
    m_saveInfoDictionary.clear();
    m_saveInfoDictionary.reserve(8);
    LoadRecord(store, m_userOptionData, false);
    LoadRecord(store, m_userData, true);
    LoadRecord(store, m_userShopData, true);
    LoadRecord(store, m_userResourceData, true);
    LoadRecord(store, m_userEventData, true);
    LoadRecord(store, m_userDailyAttendanceData, true);
    LoadRecord(store, m_userStageData, true);
    LoadRecord(store, m_userSettingsData, false);

    // The hooks run after the whole list is built: a hook that repairs its record calls Save,
    // which looks the record up by key and would find nothing in an unfinished list.
    m_userData.AfterLoad();
    m_userSettingsData.AfterLoad();
    m_userShopData.AfterLoad();
    m_userResourceData.AfterLoad();
    m_userEventData.AfterLoad();
    m_userDailyAttendanceData.AfterLoad();
    m_userStageData.AfterLoad();
    RepairEventRace();
    // The look is put straight into the shop record without Mark, so choosing one for a run does
    // not schedule a write by itself.
    const LookOverride& look = LookOverrideSlot();
    if (look.Skin) {
        spdlog::info("this run plays in the skin {}", engine::EnumName(*look.Skin));
        m_userShopData.SkinType = *look.Skin;
    }
    if (look.BG) {
        spdlog::info("this run plays in the background {}", engine::EnumName(*look.BG));
        m_userShopData.BGType = *look.BG;
    }

    if (store) store->FinishLoad();
    TellStoreCondition(store);
}

// Starts the notices afresh for this load, then queues one for each condition that applies.
// Several can apply at once, for example a recovered store in a folder that is read-only.
void UserDataManager::TellStoreCondition(QuillonSaveLoad* store) {
    m_notices.clear();
    m_saveFailing = false;
    if (!platform::HasServices() || !platform::Services().prefs) return;
    const platform::StoreCondition condition = platform::Services().prefs->Condition();
    if (condition.recovered)
        Tell(
            "Your saved progress was damaged. Everything that could be read was recovered; the damaged "
            "file was kept as " +
            condition.keptAt);
    if (condition.readOnly) {
        Tell(
            "Your data folder cannot be written to: you can play, but your progress will not be kept "
            "until it can.");
        m_saveFailing = true;  // told already; the write failures that follow are this one
    }
    // WriteCopies gives up before NoteWriteResult in this case, so this message is not followed by
    // one about failed writes.
    if (store && store->RefusesRecords())
        Tell(
            "Your saved progress was written with a different save key. It is kept untouched and this "
            "session is not saved; start the game with the key that wrote it to get it back.");
}

// Only queues the message, so it can be called during loading; ShowNotices opens the popup later.
void UserDataManager::Tell(std::string message) {
    spdlog::warn("UserDataManager: telling the player: {}", message);
    m_notices.push_back(std::move(message));
}

// AlertType::SaveProblem of the common alert, which carries its message as text.
constexpr int kSaveProblemAlert = 2;

// Runs once a frame and counts m_noticeWait down while something is queued. Nothing is shown
// before LoadComplete sets EnableSave.
void UserDataManager::ShowNotices(float seconds) {
    if (m_notices.empty() || !EnableSave) return;
    m_noticeWait -= seconds;
    if (m_noticeWait > 0) return;
    // One at a time; a popup that cannot be shown yet (start-up) is tried again a second later.
    if (PopupGateway::Open("UIPopup_CommonAlert", Parameters{kSaveProblemAlert, m_notices.front()})) {
        // Removed only after the popup has opened, so a message that could not be shown stays at
        // the front of the queue.
        m_notices.erase(m_notices.begin());
        m_noticeWait = 0.5f;
    } else {
        m_noticeWait = 1.0f;
    }
}

// Turns a series of write results into one notice per spell of trouble: the first failure tells
// the player, repeats are silent, and a success clears the flag so that a later failure is told
// again.
void UserDataManager::NoteWriteResult(bool ok) {
    if (ok) {
        if (m_saveFailing) spdlog::info("UserDataManager: saving works again");
        m_saveFailing = false;
        return;
    }
    if (m_saveFailing) return;
    m_saveFailing = true;
    Tell(
        "Your progress cannot be saved right now (is the disk full?). The game keeps trying and saves "
        "again as soon as it can.");
}

void UserDataManager::LoadComplete() {
    // Timers have been running before this point without being reset, so if one is already past
    // its limit the first write comes on the next LateUpdate.
    EnableSave = true;
}

void UserDataManager::LateUpdate() {
    // Unscaled time keeps saving and notices going while the game's time scale is zero.
    AdvanceCadence(engine::Time::unscaledDeltaTime());
    ShowNotices(engine::Time::unscaledDeltaTime());
}

void UserDataManager::OnApplicationPause(bool paused) {
    // Coming back from a pause needs no write. Going into one does, since the process may be ended
    // in the background without another call.
    if (!paused) return;
    SaveAll();
    FlushStore();
}

void UserDataManager::OnApplicationQuit() {
    // Writes the marked main copies, then flushes, so the changes do not wait for a timer that
    // will not run again.
    SaveAll();
    FlushStore();
}

// ---- saving ----

UserDataManager::SaveInfo* UserDataManager::Find(const std::string& key) {
    // Exact match on the record's TypeName. The result points into the list, so it must not be
    // kept across a LoadAll, which rebuilds it.
    for (auto& info : m_saveInfoDictionary)
        if (info.Key == key) return &info;
    return nullptr;
}

const UserDataManager::SaveInfo* UserDataManager::GetSaveInfo(const std::string& key) const {
    for (auto& info : m_saveInfoDictionary)
        if (info.Key == key) return &info;
    return nullptr;
}

// Flags a record for both copies without writing anything. It compares addresses, not contents, so
// it must be given the manager's own member; a copy of the record matches no entry and is ignored.
void UserDataManager::Mark(const ::SaveData& record) {
    for (auto& info : m_saveInfoDictionary)
        if (info.UserSaveData == &record) {
            info.Save = true;
            info.BackUp = true;
            return;
        }
}

void UserDataManager::SaveData(const std::string& key) {
    // The one-argument form only raises the flags, and an unknown key is ignored. The form with
    // isBackup does the writing.
    if (SaveInfo* info = Find(key)) {
        info->Save = true;
        info->BackUp = true;
    }
}

// Writes one copy of one record now, whether or not it is flagged and without waiting for
// EnableSave. Returns false for an unknown key or when the write or its commit failed.
bool UserDataManager::SaveData(const std::string& key, bool isBackup) {
    SaveInfo* target = Find(key);
    if (!target) return false;
    const bool ok = WriteCopies(isBackup, [target](const SaveInfo& info) { return &info == target; });
    // The stage saves itself directly when the game is sent away; that may come after our own
    // pause flush.
    if (engine::Runtime::HasCurrent() && engine::Runtime::Current().applicationPaused()) FlushStore();
    return ok;
}

// Writes the records chosen by due as one batch, to the main or the backup copy. A flag is cleared
// only when its record was written and the batch was committed, so a failure leaves the work for a
// later attempt. With three records due and the second one throwing, the first and third are
// cleared, the second keeps its flag and the result is false.
template <class Pick>
bool UserDataManager::WriteCopies(bool isBackup, Pick&& due) {
    // Room for 16 entries against the eight that LoadAll lists; entries beyond the array would
    // keep their flags and not be written in this call.
    SaveInfo* picked[16];
    size_t count = 0;
    for (auto& info : m_saveInfoDictionary)
        if (count < std::size(picked) && due(info)) picked[count++] = &info;
    // Nothing due counts as success and skips the batch, and it leaves the failure state alone
    // because nothing was tried.
    if (count == 0) return true;

    auto* store = QuillonSaveLoad::Instance();
    if (!store) return false;                   // said once at load; the flags wait for a store
    if (store->RefusesRecords()) return false;  // another key's records: said at load
    auto& prefs = *platform::Services().prefs;

    bool allWritten = true;
    bool written[16] = {};
    prefs.BeginBatch();
    for (size_t i = 0; i < count; ++i) {
        try {
            written[i] = store->SaveData(*picked[i]->UserSaveData, isBackup);
        } catch (const std::exception& e) {
            // The batch must be committed whatever happens, or every later write would join it.
            spdlog::error("UserDataManager: writing {} failed: {}", picked[i]->Key, e.what());
        }
        // Reached by a false result as well as by an exception, since written[i] starts as false.
        if (!written[i]) {
            allWritten = false;
            spdlog::error("UserDataManager: {}{} was not written; it is kept for the next write",
                          picked[i]->Key, isBackup ? " (backup)" : "");
        }
    }
    // Until this succeeds no flag may be cleared: records reported as written could still be lost
    // with the batch.
    const bool committed = prefs.CommitBatch();
    if (committed) {
        for (size_t i = 0; i < count; ++i)
            if (written[i]) (isBackup ? picked[i]->BackUp : picked[i]->Save) = false;
    } else {
        spdlog::error("UserDataManager: the records' write was not committed; it is retried");
    }
    NoteWriteResult(committed && allWritten);
    if (!committed || !allWritten) {
        // Starting below zero adds one second to the wait before the next important save. It holds
        // because the Save methods reset their timers before calling this, not after.
        m_important_saveTime = -1;
        return false;
    }
    return true;
}

void UserDataManager::SaveAll() {
    if (!EnableSave) return;
    // Both timers restart because this pass includes the important records too.
    m_important_saveTime = 0;
    m_not_important_saveTime = 0;
    WriteCopies(false, [](const SaveInfo& info) { return info.Save; });
}

void UserDataManager::SaveImportant() {
    // Without EnableSave neither timers nor flags change, so the marks made during loading are
    // kept until saving is allowed.
    if (!EnableSave) return;
    m_important_saveTime = 0;
    WriteCopies(false, [](const SaveInfo& info) { return info.Important && info.Save; });
}

void UserDataManager::SaveBackup() {
    if (!EnableSave) return;
    // The backup has its own timer and its own flag; writing it leaves a pending main copy
    // pending.
    m_backup_saveTime = 0;
    WriteCopies(true, [](const SaveInfo& info) { return info.BackUp; });
}

// Marks every listed record, changed or not, and writes the main copies now. Before LoadComplete
// the write is skipped but the flags remain.
void UserDataManager::SaveDirect() {
    for (auto& info : m_saveInfoDictionary) info.Save = true;
    SaveAll();
}

// Starts at most one kind of write per call. The full save is tested first since it covers the
// important one. A backup that is due gives way to either, and as its timer is not reset it gets
// its turn in the next call where neither is due. Mind the names: m_important_saveTime is the
// running timer, m_importantSaveTime its limit.
void UserDataManager::AdvanceCadence(float seconds) {
    m_important_saveTime += seconds;
    m_not_important_saveTime += seconds;
    m_backup_saveTime += seconds;
    if (m_not_important_saveTime > m_allSaveTime)
        SaveAll();
    else if (m_important_saveTime > m_importantSaveTime)
        SaveImportant();
    else if (m_backup_saveTime > m_backSaveTime)
        SaveBackup();
}

void UserDataManager::FlushStore() {
    // Also reached from pause and quit, where services may be absent; there is then nothing to
    // flush.
    if (!platform::HasServices() || !platform::Services().prefs) return;
    platform::Services().prefs->Flush();
}

// ---- profile, scores and ranks ----

void UserDataManager::SetMode(::Mode mode) {
    m_userData.Mode = mode;
    // Setters change the member and mark the record; the write comes later, so several changes
    // between two saves cost one write.
    Mark(m_userData);
}

void UserDataManager::SetFruitRefillCount(int32_t count) {
    m_userData.FruitRefillCount = count;
    Mark(m_userData);
}

void UserDataManager::SetInAppReview(bool value) {
    m_userData.InAppReview = value;
    Mark(m_userData);
}

void UserDataManager::SetGameEndReview(bool value) {
    m_userData.GameEndReview = value;
    Mark(m_userData);
}

void UserDataManager::SetReview(bool value) {
    m_userData.Review = value;
    Mark(m_userData);
}

void UserDataManager::SetUserName(std::optional<std::string> name) {
    // Cleaned before it enters the record, so that the record can still be serialised; an absent
    // name passes through as absent.
    m_userData.UserName = SafeText(std::move(name));
    Mark(m_userData);
}

void UserDataManager::SetUserCountryCode(std::optional<std::string> code) {
    m_userData.ContryCode = SafeText(std::move(code));
    Mark(m_userData);
}

void UserDataManager::SetCumulativeWatermelonCount(int32_t count) {
    m_userData.CumulativeWatermelonCount = count;
    Mark(m_userData);
}

void UserDataManager::SetTotalScoreRank(int32_t rank) {
    m_userData.TotalScoreRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetTotalScore(int32_t score) {
    m_userData.TotalScore = score;
    Mark(m_userData);
}

void UserDataManager::SetTotalWatermelonCountRank(int32_t rank) {
    m_userData.TotalWatermelonRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetTotalWatermelonCount(int32_t count) {
    m_userData.TotalWatermelonCount = count;
    Mark(m_userData);
}

void UserDataManager::SetWeeklyWorldRank(int32_t rank) {
    m_userData.WeeklyWorldRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetDailyWorldRank(int32_t rank) {
    m_userData.DailyWorldRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetWeeklyNationalRank(int32_t rank) {
    // Keeps the better, that is lower, rank. With 5 stored, 7 is ignored and 3 is taken; with −1
    // stored, whatever arrives is taken. The world ranks have no such test and take the value as
    // given.
    if (m_userData.WeeklyNationalRank >= 0 && rank >= m_userData.WeeklyNationalRank) return;
    m_userData.WeeklyNationalRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetDailyNationalRank(int32_t rank) {
    // Same rule as for the weekly national rank: once a rank is held, only a lower number replaces
    // it.
    if (m_userData.DailyNationalRank >= 0 && rank >= m_userData.DailyNationalRank) return;
    m_userData.DailyNationalRank = rank;
    Mark(m_userData);
}

void UserDataManager::SetWeeklyMyBestScore(int32_t score) {
    m_userData.WeeklyMyBestScore = score;
    Mark(m_userData);
}

void UserDataManager::SetDailyMyBestScore(int32_t score) {
    m_userData.DailyMyBestScore = score;
    Mark(m_userData);
}

// Shared by the weekly and daily boards, which pass references to their own four members. Those
// must belong to m_userData, as that is the record marked here.
void UserDataManager::SetRankResetTime(int32_t& resetTime, int32_t& worldRank, int32_t& nationalRank,
                                       int32_t& bestScore, int32_t time, int32_t periodType) {
    resetTime = time;
    worldRank = -1;
    nationalRank = -1;
    bestScore = -1;
    Mark(m_userData);
    // The links are called last, so code behind them that reads the record finds the ranks already
    // cleared.
    CallLink(PlayerLinks::Get().ResetRankInfo, periodType);
    CallLink(PlayerLinks::Get().RankSetContent);
}

void UserDataManager::SetWeeklyRankResetTime(int32_t time) {
    auto& d = m_userData;
    SetRankResetTime(d.WeeklyRankResetTime, d.WeeklyWorldRank, d.WeeklyNationalRank, d.WeeklyMyBestScore,
                     time, kPeriodMonthly);
}

void UserDataManager::SetDailyRankResetTime(int32_t time) {
    auto& d = m_userData;
    SetRankResetTime(d.DailyRankResetTime, d.DailyWorldRank, d.DailyNationalRank, d.DailyMyBestScore, time,
                     kPeriodWeekly);
}

// Enters a finished game into the totals and into the sorted score list, and returns its
// zero-based position: 0 means a new best score.
int32_t UserDataManager::AddScore(int32_t score) {
    auto& d = m_userData;
    // The first score not above the new one marks the spot, so the list stays highest first and a
    // tie goes ahead of older equals. For 90, 70, 40 a new 70 lands at position 1.
    const auto at =
        std::find_if(d.ScoreList.begin(), d.ScoreList.end(), [score](int32_t s) { return s <= score; });
    // Taken before the insertion, which invalidates the iterator.
    const size_t position = static_cast<size_t>(at - d.ScoreList.begin());
    d.CumulativeScore = SatAdd(d.CumulativeScore, score);
    d.CumulativeGameSet = SatAdd(d.CumulativeGameSet, 1);
    d.ScoreList.insert(at, score);
    // The day goes to the same position as its score. The bound keeps the iterator inside the list
    // should there be fewer days than scores.
    d.DateList.insert(d.DateList.begin() + static_cast<ptrdiff_t>(std::min(position, d.DateList.size())),
                      Today());
    Mark(d);
    return static_cast<int32_t>(position);
}

void UserDataManager::GetScore(int32_t rank, int32_t& score, int32_t& day) const {
    const auto& d = m_userData;
    // Ranks count from 1 here, unlike the position AddScore returns. Testing for values below 1
    // first matters, as a negative rank would turn into a huge size_t.
    if (rank < 1 || d.ScoreList.size() < static_cast<size_t>(rank)) {
        score = -1;
        day = -1;
        return;
    }
    const size_t i = static_cast<size_t>(rank - 1);
    score = d.ScoreList[i];
    day = i < d.DateList.size() ? d.DateList[i] : -1;
}

// ---- update reward ----

std::string UserDataManager::GetUpdateVersion() {
    // The first call stores the running version, so on a first run both are equal. After an update
    // the old version is still returned until SetUpdateVersion replaces it.
    auto& prefs = *platform::Services().prefs;
    const std::string running = platform::Services().appInfo->Version();
    if (!prefs.HasKey("Version")) prefs.SetString("Version", running);
    return prefs.GetString("Version").value_or(running);
}

void UserDataManager::SetUpdateVersion(const std::string& version) {
    platform::Services().prefs->SetString("Version", version);
}

bool UserDataManager::GetUpdateReward() {
    // A missing entry counts as false. This value lives in the preferences, outside the records,
    // so it needs no Mark.
    return platform::Services().prefs->GetInt("UpdateReward", 0) == 1;
}

void UserDataManager::SetUpdateReward(bool value) {
    platform::Services().prefs->SetInt("UpdateReward", value ? 1 : 0);
}

// ---- looks ----

void UserDataManager::SetSkinType(::SkinType skinType) {
    m_userShopData.SkinType = skinType;
    Mark(m_userShopData);
    // Called after the record holds the new skin, so the receivers may read it from there as well.
    CallLink(PlayerLinks::Get().OnLoadSpriteAndTemplate, skinType);
    CallLink(PlayerLinks::Get().SkinSetSkin);
}

void UserDataManager::SetBGType(::BGType bgType) {
    m_userShopData.BGType = bgType;
    Mark(m_userShopData);
    CallLink(PlayerLinks::Get().LobbySetUIColor);
}

void UserDataManager::AddSkinType(::SkinType skinType) {
    // Marked only if the record reports a change, which spares a write otherwise.
    if (m_userShopData.AddSkinType(skinType)) Mark(m_userShopData);
}

void UserDataManager::AddBGType(::BGType bgType) {
    if (m_userShopData.AddBGType(bgType)) Mark(m_userShopData);
}

void UserDataManager::SetFreeEditName(bool value) {
    m_userShopData.FreeEditName = value;
    Mark(m_userShopData);
}

// ---- options ----

void UserDataManager::SetNoti(bool value) {
    m_userOptionData.Noti = value;
    Mark(m_userOptionData);
    // Turning notifications off cancels the pending ones; turning them on schedules nothing here.
    if (!value) CallLink(PlayerLinks::Get().CancelAllNotification);
}

void UserDataManager::SetNotiPermission(bool value) {
    m_userOptionData.NotiPermission = value;
    Mark(m_userOptionData);
}

bool UserDataManager::GetNotiPermissionAsked() {
    return platform::Services().prefs->GetInt("NotiPermissionAsked", 0) == 1;
}

void UserDataManager::SetNotiPermissionAsked(bool value) {
    platform::Services().prefs->SetInt("NotiPermissionAsked", value ? 1 : 0);
}

void UserDataManager::SetHaptic(bool value) {
    m_userOptionData.Haptic = value;
    Mark(m_userOptionData);
}

void UserDataManager::SetSFX(bool value) {
    m_userOptionData.SFX = value;
    Mark(m_userOptionData);
}

void UserDataManager::SetBGM(bool value) {
    m_userOptionData.BGM = value;
    Mark(m_userOptionData);
}

void UserDataManager::SetSendLog(bool value) {
    m_userOptionData.SendLog = value;
    Mark(m_userOptionData);
}

void UserDataManager::SetMusicVolume(int32_t percent) {
    // Out-of-range input is pulled to the nearest end: 130 becomes 100 and −5 becomes 0.
    m_userSettingsData.MusicVolume = std::clamp(percent, 0, 100);
    Mark(m_userSettingsData);
}

void UserDataManager::SetSoundVolume(int32_t percent) {
    m_userSettingsData.SoundVolume = std::clamp(percent, 0, 100);
    Mark(m_userSettingsData);
}

void UserDataManager::SetLanguage(int32_t language) {
    m_userSettingsData.Language = language;
    // Reusing the load-time check holds a language chosen now to the same rule as one read from
    // the store.
    m_userSettingsData.AfterLoad();  // out of range: automatic
    Mark(m_userSettingsData);
}

void UserDataManager::SetPauseOnFocusLoss(bool value) {
    m_userSettingsData.PauseOnFocusLoss = value;
    Mark(m_userSettingsData);
}

void UserDataManager::SetColourBlind(bool value) {
    m_userSettingsData.ColourBlind = value;
    Mark(m_userSettingsData);
}

// ---- saved stage ----

void UserDataManager::SaveStageData(int32_t score, int32_t watermelonCount, bool revive,
                                    std::vector<ObjectSaveData> dataList, StepType first, StepType second,
                                    bool direct) {
    // Replaces the whole saved stage. The list is taken by value and moved in, so a caller that
    // moves its own list pays for no copy.
    auto& s = m_userStageData;
    s.Score = score;
    s.WatermelonCount = watermelonCount;
    s.EnableRevive = revive;
    s.SaveData = std::move(dataList);
    s.FirstType = first;
    s.SecondType = second;
    Mark(s);
    // Writes the main copy immediately. The backup flag raised by Mark stays set, and the backup
    // follows on its timer.
    if (direct) SaveData(s.TypeName(), false);
}

// Hands out the scalar values through the parameters and the objects by reference. That reference
// is to the record's own list, so the next SaveStageData or ClearStageData changes what it shows.
const std::vector<ObjectSaveData>& UserDataManager::GetStageData(int32_t& score, int32_t& watermelonCount,
                                                                 bool& enableRevive, StepType& first,
                                                                 StepType& second) const {
    const auto& s = m_userStageData;
    score = s.Score;
    watermelonCount = s.WatermelonCount;
    enableRevive = s.EnableRevive;
    first = s.FirstType;
    second = s.SecondType;
    return s.SaveData;
}

void UserDataManager::ClearStageData() {
    // Only the step types and the objects are reset; score, watermelon count and revive flag keep
    // their last values.
    m_userStageData.FirstType = StepType::Step_0001;
    m_userStageData.SecondType = StepType::Step_0001;
    m_userStageData.SaveData.clear();
    Mark(m_userStageData);
}

// ---- resources ----

void UserDataManager::AddGold(int32_t count) {
    // Touches two records: the balance in the resource data and the running total in the user
    // data. UseGold lowers the balance alone, so the total goes on counting what was earned.
    m_userResourceData.Gold = SatAdd(m_userResourceData.Gold, count);
    Mark(m_userResourceData);
    CallLink(PlayerLinks::Get().SetGoldCount);
    m_userData.CumulativeGoldCount = SatAdd(m_userData.CumulativeGoldCount, count);
    Mark(m_userData);
}

bool UserDataManager::UseGold(int32_t count) {
    // All or nothing: with 50 gold a request for 80 returns false and changes nothing.
    if (m_userResourceData.Gold < count) return false;
    // Widened before the sign is flipped, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    m_userResourceData.Gold = SatAdd(m_userResourceData.Gold, -static_cast<int64_t>(count));
    Mark(m_userResourceData);
    CallLink(PlayerLinks::Get().SetGoldCount);
    return true;
}

bool UserDataManager::UseGoldRefill() {
    // The test keeps the count from going below zero; the caller must grant the refill only on
    // true.
    if (m_userResourceData.GoldRefillCount <= 0) return false;
    --m_userResourceData.GoldRefillCount;
    Mark(m_userResourceData);
    return true;
}

void UserDataManager::DailyReset() {
    // Restores the day's refills and sets the next reset to tomorrow: on day 100 it stores 101.
    // Whether a reset is due is not tested here, so the caller has to compare the days.
    auto* vars = VariableManager::Instance();
    m_userResourceData.GoldRefillCount = vars ? vars->GoldRefillCount : 0;
    m_userResourceData.DailyResetTime = SatAdd(Today(), 1);
    Mark(m_userResourceData);
}

// Takes the new total, not a change, and limits it to the stock's maximum.
void UserDataManager::SetHeart(int32_t value) {
    auto* vars = VariableManager::Instance();
    // Kept at zero or above because std::clamp requires its lower bound not to exceed the upper
    // one.
    const int32_t maxCount = std::max(vars ? vars->HeartMaxCount : 0, 0);
    auto& r = m_userResourceData;
    // Remembered before the assignment, to detect the step from full to not full. With a maximum
    // of 5, going from 5 to 4 starts the countdown and going from 4 to 3 leaves it running.
    const int32_t old = r.Heart;
    r.Heart = std::clamp(value, 0, maxCount);
    // The countdown starts when the first heart of a full stock is spent, not at every heart.
    if (old >= maxCount && r.Heart < maxCount) r.HeartRefillStartTime = Now();
    Mark(r);
    // Comes after the heart count and start time are set, so the scheduler can work from the new
    // values.
    if (UserScheduleManager::IsInstance())
        if (auto* schedule = UserScheduleManager::Instance()) schedule->ActiveHeartRefill();
    CallLink(PlayerLinks::Get().SetHeartCount);
}

void UserDataManager::SetHeartRefillStartTime(int32_t time) {
    m_userResourceData.HeartRefillStartTime = time;
    Mark(m_userResourceData);
}

void UserDataManager::AddItemCount(ItemType itemType, int32_t count) {
    // The first use of an item creates its entry at 0, and the count is added to that.
    auto& n = m_userResourceData.ItemCountDictionary[itemType];
    n = SatAdd(n, count);
    Mark(m_userResourceData);
}

bool UserDataManager::UseItem(ItemType itemType) {
    auto& items = m_userResourceData.ItemCountDictionary;
    auto it = items.find(itemType);
    // An item without an entry and one with none left are treated alike. The entry itself stays in
    // the map at zero.
    if (it == items.end() || it->second <= 0) return false;
    --it->second;
    Mark(m_userResourceData);
    return true;
}

int32_t UserDataManager::GetItemCount(ItemType itemType) const {
    const auto& items = m_userResourceData.ItemCountDictionary;
    // Looked up with find so that asking for a count does not add an entry.
    auto it = items.find(itemType);
    return it == items.end() ? 0 : it->second;
}

void UserDataManager::AddDelayedGold(int32_t id, int32_t count) {
    // Gold waiting under an id is added up: 10 and then 5 for the same id leave 15 pending. It
    // joins the balance through RemoveDelayedGold or SyncDelayedGold.
    auto& pending = m_userResourceData.DelayedAddGoldDictionary[id];
    pending = SatAdd(pending, count);
    Mark(m_userResourceData);
}

void UserDataManager::RemoveDelayedGold(int32_t id) {
    auto& pending = m_userResourceData.DelayedAddGoldDictionary;
    auto it = pending.find(id);
    // Makes a repeated call for the same id harmless: the gold is paid out once.
    if (it == pending.end()) return;
    // Copied out first, since erasing the entry invalidates the iterator.
    const int32_t coins = it->second;
    pending.erase(it);
    // Both changes live in the same record, so they reach the store together.
    AddGold(coins);
    Mark(m_userResourceData);
}

void UserDataManager::SyncDelayedGold() {
    // The pending map is emptied before the payout begins, so code reached through the links in
    // AddGold finds nothing still pending.
    auto pending = std::move(m_userResourceData.DelayedAddGoldDictionary);
    // A moved-from map is valid but its contents are unspecified; clearing it makes it certainly
    // empty.
    m_userResourceData.DelayedAddGoldDictionary.clear();
    for (const auto& [id, coins] : pending) AddGold(coins);
    Mark(m_userResourceData);
}

void UserDataManager::SetDailyResetNextTime(int32_t day) {
    m_userResourceData.DailyResetTime = day;
    Mark(m_userResourceData);
}

int32_t UserDataManager::GetDelayedGold() const {
    // Summed in 64 bits and clamped once at the end, so a passing excess over the 32-bit range
    // does not distort the result.
    int64_t sum = 0;
    for (const auto& [id, coins] : m_userResourceData.DelayedAddGoldDictionary) sum += coins;
    return Clamp32(sum);
}

// ---- race ----

void UserDataManager::SetEventRaceState(::EventRaceState state) {
    // Changes the state alone. SetEventRace is the full phase change, with end time, resets and
    // the link.
    m_userEventData.EventRaceState = state;
    Mark(m_userEventData);
}

void UserDataManager::SetEventRaceEventTime(int32_t time) {
    m_userEventData.EventTime = time;
    Mark(m_userEventData);
}

void UserDataManager::SetEventRaceClaimPrize(bool value) {
    m_userEventData.ClaimPrize = value;
    Mark(m_userEventData);
}

void UserDataManager::SetEventRace(::EventRaceState state) {
    auto* vars = VariableManager::Instance();
    // The phase lengths come from there; without them the race stays in its present phase.
    if (!vars) return;
    auto& e = m_userEventData;
    const int32_t now = Now();
    switch (state) {
        case ::EventRaceState::Wait:
            // Stores when the phase ends, not how long it lasts: at time 1000 with a wait of 600
            // this is 1600.
            e.EventTime = SatAdd(now, vars->EventRaceWaitTime);
            break;
        case ::EventRaceState::Start:
            e.EventTime = SatAdd(now, vars->EventRaceStartTime);
            break;
        case ::EventRaceState::Running:
            e.EventTime = SatAdd(now, vars->EventRaceRunningTime);
            // A new race starts from nothing, so opponents have to be entered after this call;
            // entered earlier they would be wiped. The player's own figure is kept.
            e.MyScore = 0;
            e.ClaimPrize = false;
            e.HumanInfoDictionary.clear();
            break;
        case ::EventRaceState::End:
            // Scores and opponents are left in place, and the repair at load relies on them still
            // being there in this phase.
            e.EventTime = SatAdd(now, vars->EventRaceEndTime);
            break;
        default:
            // Other states return before anything is stored, marked or announced.
            return;
    }
    e.EventRaceState = state;
    Mark(e);
    CallLink(PlayerLinks::Get().EventRacePhaseChanged, state);
}

// Marks first and then hands out the record for editing. Make the changes straight away: one made
// through a kept reference after the next save is not marked.
UserEventRaceData& UserDataManager::EditEventRaceData() {
    Mark(m_userEventData);
    return m_userEventData;
}

void UserDataManager::SetEventRaceScore(int32_t userNo, int32_t addScore) {
    auto& race = EditEventRaceData();
    // Number 0 stands for the player throughout the race methods; other numbers are keys of the
    // opponent map.
    if (userNo == 0) {
        race.MyScore = SatAdd(race.MyScore, addScore);
        return;
    }
    // Creates the opponent if there is none under this number, with the score counting from its
    // default.
    auto& opponent = race.HumanInfoDictionary[userNo];
    opponent.Score = SatAdd(opponent.Score, addScore);
    opponent.LastCheckTime = Now();
}

int32_t UserDataManager::GetEventRaceScore(int32_t userNo) const {
    if (userNo == 0) return m_userEventData.MyScore;
    const auto it = m_userEventData.HumanInfoDictionary.find(userNo);
    return it == m_userEventData.HumanInfoDictionary.end() ? 0 : it->second.Score;
}

int32_t UserDataManager::GetEventRaceTopScore() const {
    int32_t top = m_userEventData.MyScore;
    // Opponents are numbered from 1, and one without an entry counts as 0.
    for (int32_t no = 1; no <= UserEventRaceData::kOpponentCount; ++no)
        top = std::max(top, GetEventRaceScore(no));
    return top;
}

// Null for the player and for unknown opponents. The pointer refers into the map, so it must not
// be used after the opponents are cleared.
const EventRaceHumanInfo* UserDataManager::GetEventRanceInfo(int32_t userNo) const {
    const auto it = m_userEventData.HumanInfoDictionary.find(userNo);
    return userNo == 0 || it == m_userEventData.HumanInfoDictionary.end() ? nullptr : &it->second;
}

int32_t UserDataManager::GetEventRaceCharacterNo(int32_t userNo) const {
    if (userNo == 0) return m_userEventData.MyCharacterNo;
    const auto* info = GetEventRanceInfo(userNo);
    // An unknown opponent gets 0, which is also a valid figure number; use GetEventRanceInfo to
    // tell the two apart.
    return info ? info->CharacterNo : 0;
}

std::string UserDataManager::GetEventRaceName(int32_t userNo) const {
    if (userNo == 0) return m_userData.UserName.value_or("");
    const auto* info = GetEventRanceInfo(userNo);
    return info ? info->Name.value_or("") : std::string();
}

std::string UserDataManager::GetEventRaceCountryCode(int32_t userNo) const {
    if (userNo == 0) return m_userData.ContryCode.value_or("");
    const auto* info = GetEventRanceInfo(userNo);
    return info ? info->CountryCode.value_or("") : std::string();
}

// Checks the loaded race and replaces a damaged one with a plain waiting phase. A race that passes
// is neither changed nor marked.
void UserDataManager::RepairEventRace() {
    auto& e = m_userEventData;
    const int32_t state = static_cast<int32_t>(e.EventRaceState);
    // The state is compared as a number because reading accepts any 32-bit integer for an
    // enumeration.
    const bool known = state >= static_cast<int32_t>(::EventRaceState::None) &&
                       state <= static_cast<int32_t>(::EventRaceState::End);
    bool damaged = !known;
    // Opponents are required only in these two phases; before the race runs, an empty map is
    // normal.
    if (e.EventRaceState == ::EventRaceState::Running || e.EventRaceState == ::EventRaceState::End) {
        for (int32_t no = 1; no <= UserEventRaceData::kOpponentCount; ++no) {
            const auto* info = GetEventRanceInfo(no);
            // Figure numbers go from 0 to kFigureCount − 1, so kFigureCount itself is already
            // damage.
            if (!info || info->CharacterNo < 0 || info->CharacterNo >= UserEventRaceData::kFigureCount)
                damaged = true;
        }
        if (e.MyCharacterNo < 0 || e.MyCharacterNo >= UserEventRaceData::kFigureCount) damaged = true;
    }
    if (!damaged) return;
    // Showing it would ask for opponents that are not there; the race ends and the next one is offered
    // after the usual wait.
    spdlog::warn("UserDataManager: the stored race (state {}, {} opponents) is damaged; it ends as Wait",
                 state, e.HumanInfoDictionary.size());
    auto* vars = VariableManager::Instance();
    // Set directly instead of through SetEventRace, which would do nothing without a
    // VariableManager and would call the phase link while loading is still under way.
    e.EventRaceState = ::EventRaceState::Wait;
    e.EventTime = SatAdd(Now(), vars ? vars->EventRaceWaitTime : 0);
    e.HumanInfoDictionary.clear();
    e.MyScore = 0;
    e.ClaimPrize = true;  // nothing is left to claim
    Mark(e);
}

UserDailyAttendanceData& UserDataManager::EditDailyAttendanceData() {
    // Same pattern as EditEventRaceData: the mark comes first, the caller's change follows at
    // once.
    Mark(m_userDailyAttendanceData);
    return m_userDailyAttendanceData;
}

void UserDataManager::SetDailyAttendanceCurrentDay(int32_t day) {
    // Going past the last day starts the calendar over: 15 gives day 1 with no claims.
    if (day > UserDailyAttendanceData::kDayCount) {
        ResetDailyAttendance();
        return;
    }
    EditDailyAttendanceData().CurrentDay = day;
}

void UserDataManager::ResetDailyAttendance() {
    auto& a = EditDailyAttendanceData();
    a.CurrentDay = 1;
    a.ReceiveCheckDictionary.clear();
}

void UserDataManager::CheckDailyAttendanceReceiveReward(UserDailyAttendanceData::ReceiveType receiveType) {
    CheckDailyAttendanceReceiveReward(m_userDailyAttendanceData.CurrentDay, receiveType);
}

void UserDataManager::CheckDailyAttendanceReceiveReward(int32_t day,
                                                        UserDailyAttendanceData::ReceiveType receiveType) {
    // One entry per day, so a later kind replaces the earlier one: Claim followed by OneMore
    // leaves OneMore.
    EditDailyAttendanceData().ReceiveCheckDictionary[day] = receiveType;
}

UserDailyAttendanceData::ReceiveType UserDataManager::GetDailyAttendanceReceiveType(int32_t day) const {
    const auto& entries = m_userDailyAttendanceData.ReceiveCheckDictionary;
    const auto it = entries.find(day);
    // A day without an entry reads as None, and asking does not create one.
    return it == entries.end() ? UserDailyAttendanceData::ReceiveType::None : it->second;
}

bool UserDataManager::IsDailyAttendanceReceiveReward(int32_t day) const {
    return GetDailyAttendanceReceiveType(day) != UserDailyAttendanceData::ReceiveType::None;
}

// Tells whether the day was claimed on one particular track. For a day stored as AlterClaim the
// answer is true with alter set and false without it, while the one-argument form is true for
// either.
bool UserDataManager::IsDailyAttendanceReceiveReward(int32_t day, bool alter) const {
    using R = UserDailyAttendanceData::ReceiveType;
    const R r = GetDailyAttendanceReceiveType(day);
    return alter ? (r == R::AlterClaim || r == R::AlterOneMore) : (r == R::Claim || r == R::OneMore);
}

bool UserDataManager::IsDailyAttendanceOneMoreReceiveReward(int32_t day) const {
    using R = UserDailyAttendanceData::ReceiveType;
    const R r = GetDailyAttendanceReceiveType(day);
    // True on both tracks, since each has its own kind for the second reward.
    return r == R::OneMore || r == R::AlterOneMore;
}

// The initialiser runs at program start and registers the component by name; the constant exists
// only to trigger that. The three fields exposed are the limits used by AdvanceCadence, not its
// running timers.
static const bool kRegistered = engine::RegisterComponent<UserDataManager>("UserDataManager", [](auto& t) {
    t.Field("m_importantSaveTime", &UserDataManager::m_importantSaveTime)
        .Field("m_allSaveTime", &UserDataManager::m_allSaveTime)
        .Field("m_backSaveTime", &UserDataManager::m_backSaveTime);
});
