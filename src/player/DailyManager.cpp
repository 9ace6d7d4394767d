/*
 * Runs the daily attendance calendar: it moves to the next day at the daily reset, decides which
 * reward a day shows and grants, and hands it out once plainly and once more after an advert. The
 * current day and the claim records live in UserDataManager and the reward rows come through
 * PlayerLinks; this class keeps only the reset subscription and the day of the advert under way. A
 * day goes through Receive, then BeginOneMore, then FinishOneMore with the same day, and both
 * grants meet in ReceiveReward.
 */
#include "player/DailyManager.hpp"

#include <spdlog/spdlog.h>

#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "player/UserScheduleManager.hpp"

namespace {

using Kind = UserDailyAttendanceData::ReceiveType;

// None both when the link is not set and when the link has no row for the day; callers treat the
// two alike.
std::optional<AttendanceRow> Row(int32_t day) {
    const auto& get = PlayerLinks::Get().GetDailyAttendance;
    return get ? get(day) : std::nullopt;
}

void Refresh() {
    CallLink(PlayerLinks::Get().HomeSetDailyAttendanceButton);
}

bool OwnsSkin(const AttendanceRow& row) {
    auto* users = UserDataManager::Instance();
    // The item type is tested first because RewardItemValue is a SkinType only in a skin row.
    return row.RewardItemType == RewardType::Skin && users &&
           users->IsContainsSkin(static_cast<SkinType>(row.RewardItemValue));
}

}  // namespace

void DailyManager::LoadComplete() {
    auto* schedules = UserScheduleManager::Instance();
    // A subscription already held makes a second call do nothing, so the reset is not handled
    // twice.
    if (!schedules || m_resetSubscription) return;
    engine::Ref<DailyManager> self(this);
    m_resetSubscription = schedules->Regist(UserScheduleManager::SchedulerType::DailyReset,
                                            UserScheduleManager::TimerText([self](const std::string& text) {
                                                if (self) self->DailyReset(text);
                                            }));
}

void DailyManager::OnDestroy() {
    if (auto* schedules = UserScheduleManager::Instance(); schedules && m_resetSubscription)
        schedules->Deregist(UserScheduleManager::SchedulerType::DailyReset, m_resetSubscription);
    // Zero means not subscribed, which lets a later LoadComplete register again.
    m_resetSubscription = 0;
}

void DailyManager::DailyReset(const std::string& text) {
    if (text != "Reset") return;
    // The day moves first, so the popup and button refreshes that follow work from the new day.
    CheckDailyAttendance();
    CallLink(PlayerLinks::Get().DailyAttendancePopupRefresh);
    Refresh();
}

void DailyManager::CheckDailyAttendance() {
    auto* users = UserDataManager::Instance();
    if (!users) return;
    const int32_t day = users->GetDailyAttendanceCurrentDay();
    // Only a claimed day advances: day 3 becomes 4 once claimed, but an unclaimed day 3 stays 3,
    // so missing a day costs no reward.
    if (users->IsDailyAttendanceReceiveReward(day)) users->SetDailyAttendanceCurrentDay(day + 1);
}

int32_t DailyManager::GetPageStartDay(int32_t currentDay) {
    // Days 1 to 7 share the page that starts at 1; day 8 and later use the one that starts at 8.
    return currentDay < 8 ? 1 : 8;
}

DailyManager::Reward DailyManager::GetShownReward(const AttendanceRow& row) {
    auto* users = UserDataManager::Instance();
    const bool skinClaimed = users && users->IsDailyAttendanceReceiveReward(row.Day, false);
    // A player who claimed the skin on this day now owns it, so ownership alone would swap the
    // display to the alternative; skinClaimed keeps the skin shown.
    if (row.RewardItemType == RewardType::Skin && !skinClaimed && OwnsSkin(row))
        return {row.AlternativeRewardItemType, row.AlternativeRewardValue, true};
    return {row.RewardItemType, row.RewardItemValue, false};
}

DailyManager::Reward DailyManager::GetGrantedReward(const AttendanceRow& row) {
    // Looks at ownership at the moment of granting, with no regard to earlier claims: an owned
    // skin gives the alternative.
    if (OwnsSkin(row)) return {row.AlternativeRewardItemType, row.AlternativeRewardValue, true};
    return {row.RewardItemType, row.RewardItemValue, false};
}

bool DailyManager::IsReceiveShown() const {
    auto* users = UserDataManager::Instance();
    return users && !users->IsDailyAttendanceReceiveReward(users->GetDailyAttendanceCurrentDay());
}

bool DailyManager::IsOneMoreShown() const {
    auto* users = UserDataManager::Instance();
    // Doubling comes after the plain claim, so this and IsReceiveShown are not true together.
    if (!users || IsReceiveShown()) return false;
    const int32_t day = users->GetDailyAttendanceCurrentDay();
    const auto row = Row(day);
    if (row && row->RewardItemType == RewardType::Skin && users->IsDailyAttendanceReceiveReward(day, false))
        return false;  // a skin cannot be doubled
    return !users->IsDailyAttendanceOneMoreReceiveReward(day);
}

bool DailyManager::Receive(engine::Transform* receiveTransform) {
    auto* users = UserDataManager::Instance();
    if (!users) return false;
    const int32_t day = users->GetDailyAttendanceCurrentDay();
    const auto row = Row(day);
    if (!row || users->IsDailyAttendanceReceiveReward(day)) return false;
    ReceiveReward(*row, false, receiveTransform, day);
    return true;
}

std::optional<int32_t> DailyManager::BeginOneMore() {
    // Cleared before the checks, so a refused start leaves no older day for FinishOneMore to
    // accept.
    m_oneMoreDay.reset();
    auto* users = UserDataManager::Instance();
    if (!users || !IsOneMoreShown()) return std::nullopt;
    const int32_t day = users->GetDailyAttendanceCurrentDay();
    if (!Row(day)) return std::nullopt;
    m_oneMoreDay = day;
    return day;
}

bool DailyManager::FinishOneMore(int32_t day, bool completed, engine::Transform* receiveTransform) {
    auto* users = UserDataManager::Instance();
    if (!users) return false;
    // An empty optional differs from every day, so a finish without a begin is refused here as
    // well.
    if (m_oneMoreDay != day) return false;  // not the advert under way, or one that answered already
    // Used up even when the advert was not completed; another try needs a new BeginOneMore.
    m_oneMoreDay.reset();
    CallLink(PlayerLinks::Get().LogDesignEvent, "RewardAds:Click:DailyOneMore:" + std::to_string(day));
    if (!completed) return false;
    const int32_t current = users->GetDailyAttendanceCurrentDay();
    // A calendar that started again meanwhile has forgotten the day: nothing recorded can say it was
    // doubled, so only the current cycle's records are trusted.
    const bool sameCycle = day <= current;
    // If a reset during the advert moved the calendar from day 5 to 6, day 5 is still checked
    // against its records. If the calendar is back at day 1, 5 is greater than 1, both checks are
    // skipped and the reward is granted.
    if (sameCycle && users->IsDailyAttendanceOneMoreReceiveReward(day)) return false;
    if (sameCycle && !users->IsDailyAttendanceReceiveReward(day)) return false;
    const auto row = Row(day);
    if (!row) return false;
    // Passes the day the advert began on, since the current day may have moved while it played.
    ReceiveReward(*row, true, receiveTransform, day);
    CallLink(PlayerLinks::Get().LogDesignEvent, "RewardAds:DailyOneMore:" + std::to_string(day));
    return true;
}

void DailyManager::ReceiveReward(const AttendanceRow& row, bool oneMore, engine::Transform* receiveTransform,
                                 std::optional<int32_t> day) {
    auto* users = UserDataManager::Instance();
    if (!users) return;
    // Chosen before the grant: once a skin is handed over OwnsSkin could turn true, and the claim
    // would be recorded as the alternative.
    const Reward reward = GetGrantedReward(row);
    if (auto* resources = UserResourceManager::Instance())
        resources->ReceiveReward(receiveTransform, reward.Type, reward.Value);
    // Relies on the enum order: the doubled kind must directly follow its plain one, so Claim + 1
    // and AlterClaim + 1 are the one-more values.
    const int32_t base = static_cast<int32_t>(reward.Alternative ? Kind::AlterClaim : Kind::Claim);
    const auto kind = static_cast<Kind>(base + (oneMore ? 1 : 0));
    const int32_t recordDay = day.value_or(users->GetDailyAttendanceCurrentDay());
    // Recording day 5 while the new cycle stands at day 1 would mark it as claimed before the
    // player reaches it.
    if (recordDay <= users->GetDailyAttendanceCurrentDay())
        users->CheckDailyAttendanceReceiveReward(recordDay, kind);
    else
        spdlog::info("DailyManager: day {} was doubled after the calendar started again; not recorded",
                     recordDay);
    Refresh();
    CallLink(PlayerLinks::Get().LogDesignEvent,
             "Daily:" + std::to_string(row.Day) + ":" + (oneMore ? "True" : "False"));
}

// Registers the component as a side effect of static initialisation, under the name in the string.
static const bool kRegistered = engine::RegisterComponent<DailyManager>("DailyManager");
