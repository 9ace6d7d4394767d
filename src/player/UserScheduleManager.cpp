/*
 * Runs the clock-driven rules as one-second coroutines, one per scheduler in
 * m_schedulerDictionary. Initialize creates the schedulers, and LoadComplete sets m_started and
 * activates the rules. On a tick a rule reads its deadline from UserDataManager and the clock from
 * TimeManager, then may update the records or send text to subscribers. Initialize has to come
 * before any Regist call, which answers 0 for a scheduler that is not in the map.
 */
#include "player/UserScheduleManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>

#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "player/UserDataManager.hpp"

namespace {

using Type = UserScheduleManager::SchedulerType;

constexpr int kMonday = 1;

// The pattern must take two %lld values, hence the casts: int64_t is not long long on every
// platform. Output beyond 63 characters is cut off.
std::string Format(const char* pattern, int64_t a, int64_t b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<long long>(a), static_cast<long long>(b));
    return buffer;
}

}  // namespace

// ---- schedulers ----

void UserScheduleManager::Scheduler::ActiveRoutine(UserScheduleManager& owner,
                                                   std::function<void(bool)> callback) {
    // Stopping first keeps one tick routine per scheduler. Activator subscribers therefore hear
    // false and then true on every restart.
    StopRoutine();
    // Remembers which start this is. On a fresh scheduler StopRoutine makes m_generation 1 and
    // this line makes it 2; a StopRoutine inside the first tick makes it 3, so the comparison
    // below fails and the new routine is stopped instead of stored.
    const uint64_t generation = ++m_generation;
    TimerActivator.Notify(true);
    engine::RoutineHandle started = owner.StartRoutine(owner.TimeFlow(std::move(callback)));
    // The first tick runs inside StartRoutine; if it restarted or stopped this scheduler, that
    // later call wins and this routine must not be kept.
    if (m_generation == generation)
        Routine = started;
    else
        started.Stop();
}

void UserScheduleManager::Scheduler::StopRoutine() {
    // Raised even when nothing runs. During a first tick Routine does not hold the new handle yet,
    // so stopping Routine alone would miss it; the changed number tells ActiveRoutine to drop it.
    ++m_generation;
    Routine.Stop();
    Routine = {};
    // Sent also when no routine was running, so subscribers must accept a repeated false.
    TimerActivator.Notify(false);
}

void UserScheduleManager::Initialize() {
    SceneSingleton::Initialize();
    // Drops the old schedulers together with their subscriptions, so ids handed out earlier no
    // longer match anything.
    m_schedulerDictionary.clear();
    for (Type t : {Type::HeartRefill, Type::DailyReset, Type::DailyRankReset, Type::WeeklyRankReset,
                   Type::Event_Race, Type::DailyAttendance})
        m_schedulerDictionary[t];
}

void UserScheduleManager::LoadComplete() {
    // Must come before the calls below, since each of them returns at once while this is false.
    m_started = true;
    ActiveDailyReset();
    ActiveHeartRefill();
    ActiveDailyRankReset();
    ActiveWeeklyRankReset();
    ActiveEventRace();
}

UserScheduleManager::Scheduler* UserScheduleManager::GetScheduler(SchedulerType schedulerType) {
    auto it = m_schedulerDictionary.find(schedulerType);
    return it == m_schedulerDictionary.end() ? nullptr : &it->second;
}

engine::Routine UserScheduleManager::TimeFlow(std::function<void(bool)> timeFlowCallback) {
    timeFlowCallback(false);
    for (;;) {
        // Looked up again on every turn, so the wait changes over when a TimeManager appears or
        // goes away.
        if (auto* time = TimeManager::Instance())
            co_await time->GetYield(1);
        else
            co_await engine::WaitForSeconds{1};
        timeFlowCallback(true);
    }
}

void UserScheduleManager::ActiveDailyReset() {
    if (!m_started) return;
    m_schedulerDictionary[Type::DailyReset].ActiveRoutine(*this, [this](bool) { DailyResetRule(); });
}

void UserScheduleManager::ActiveHeartRefill() {
    if (!m_started) return;
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    Scheduler& heart = m_schedulerDictionary[Type::HeartRefill];
    // Ticks only while hearts are below the maximum. At or above it, or with a manager absent, the
    // scheduler stops and its activator subscribers hear false.
    if (users && vars && users->GetHeart() < vars->HeartMaxCount)
        heart.ActiveRoutine(*this, [this](bool) { HeartRefillRule(); });
    else
        heart.StopRoutine();
}

void UserScheduleManager::ActiveDailyRankReset() {
    if (!m_started) return;
    m_schedulerDictionary[Type::DailyRankReset].ActiveRoutine(*this, [this](bool) { DailyRankResetRule(); });
}

void UserScheduleManager::ActiveWeeklyRankReset() {
    if (!m_started) return;
    m_schedulerDictionary[Type::WeeklyRankReset].ActiveRoutine(*this,
                                                               [this](bool) { WeeklyRankResetRule(); });
}

void UserScheduleManager::ActiveEventRace() {
    if (!m_started) return;
    m_schedulerDictionary[Type::Event_Race].ActiveRoutine(*this, [this](bool) { EventRaceRule(); });
}

int UserScheduleManager::Regist(SchedulerType schedulerType, TimerText action) {
    Scheduler* s = GetScheduler(schedulerType);
    // 0 means nothing was subscribed: real ids start at 1, and Deregist ignores 0.
    if (!s || !action) return 0;
    return s->TimerText.Add(m_nextSubscription++, std::move(action));
}

int UserScheduleManager::Regist(SchedulerType schedulerType, TimerActivator action) {
    Scheduler* s = GetScheduler(schedulerType);
    if (!s || !action) return 0;
    return s->TimerActivator.Add(m_nextSubscription++, std::move(action));
}

void UserScheduleManager::Deregist(SchedulerType schedulerType, int id) {
    Scheduler* s = GetScheduler(schedulerType);
    if (!s || id == 0) return;
    // One counter numbers the subscriptions of all schedulers and both lists, so an id found among
    // the texts cannot also belong to an activator.
    if (!s->TimerText.Remove(id)) s->TimerActivator.Remove(id);
}

void UserScheduleManager::Publish(SchedulerType type, const std::string& text) {
    if (Scheduler* s = GetScheduler(type)) s->TimerText.Notify(text);
}

// ---- texts ----

std::string UserScheduleManager::GetRemainTimeText(int64_t remain) {
    const int64_t r = std::max<int64_t>(remain, 0);
    const int64_t inDay = r % 86400;
    // The two largest units are shown and the rest is cut off, not rounded: 200000 s is 2 days and
    // 27200 s, giving "2d 07h". 86399 s still gives "23h 59m", and one second more gives "1d 00h".
    if (r > 86399) return Format("%lldd %02lldh", r / 86400, inDay / 3600);
    if (inDay >= 3600) return Format("%lldh %02lldm", inDay / 3600, inDay % 3600 / 60);
    return Format("%lldm %02llds", inDay / 60, inDay % 60);
}

std::string UserScheduleManager::GetHeartTimeText(int64_t remain) {
    // Minutes are not wrapped into hours: 3725 s gives "62:05". HeartRefillRule passes only values
    // above 0, because it handles elapsed >= period first.
    return Format("%02lld:%02lld", remain / 60, remain % 60);
}

// ---- rules ----

void UserScheduleManager::HeartRefillRule() {
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    auto* time = TimeManager::Instance();
    if (!users || !vars || !time) return;
    const int64_t period = vars->HeartRefillTime;
    if (period <= 0) {
        // A refill time of 0 would refill on every tick and divide by zero; the scene must set one.
        spdlog::error("UserScheduleManager: HeartRefillTime is {}; hearts are not refilled", period);
        return;
    }
    const int32_t now = time->GetCurrentTime();
    const int64_t elapsed = static_cast<int64_t>(now) - users->GetHeartRefillStartTime();
    if (elapsed >= period) {
        // Whole periods only; the rest of the elapsed time is dropped.
        users->SetHeartRefillStartTime(now);
        // The start time is already now at this point. SetHeart can restart this scheduler and run
        // the rule again at once, and with the old start time that nested tick would grant the
        // same hearts again. With a period of 600 and 1500 s elapsed, 2 hearts are added.
        const int64_t hearts = static_cast<int64_t>(users->GetHeart()) + elapsed / period;
        // The limit only protects the cast to 32 bits; HeartMaxCount is not applied here.
        users->SetHeart(static_cast<int32_t>(std::min<int64_t>(hearts, INT32_MAX)));
        return;
    }
    Publish(Type::HeartRefill, GetHeartTimeText(period - elapsed));
}

void UserScheduleManager::DailyResetRule() {
    auto* users = UserDataManager::Instance();
    auto* time = TimeManager::Instance();
    if (!users || !time) return;
    const int32_t today = time->GetCurrentDay();
    // If today is day 100, a stored day 120 is brought back to 101, while a stored 101 is left
    // alone.
    if (users->GetDailyResetNextTime() > today + 1) {
        // Set on a clock that ran ahead (or one set back since): the next reset is tomorrow at the
        // latest, or no reset would come for as long as the clock was wrong.
        spdlog::warn(
            "UserScheduleManager: the next daily reset (day {}) lies beyond tomorrow (day {}); it is "
            "brought to tomorrow",
            users->GetDailyResetNextTime(), today + 1);
        users->SetDailyResetNextTime(today + 1);
    }
    // However many days have gone by, DailyReset runs once in this tick.
    if (today < users->GetDailyResetNextTime()) return;
    users->DailyReset();
    // The only text this scheduler sends; its subscribers get no countdown.
    Publish(Type::DailyReset, "Reset");
}

void UserScheduleManager::DailyRankResetRule() {
    auto* users = UserDataManager::Instance();
    auto* time = TimeManager::Instance();
    if (!users || !time) return;
    const int64_t r = static_cast<int64_t>(users->GetDailyRankResetTime()) - time->GetCurrentTime();
    // At exactly 0 the text "0m 00s" still goes out. The tick that moves the deadline publishes
    // nothing, so the new countdown first shows on the tick after it.
    if (r < 0) {
        users->SetDailyRankResetTime(time->GetNextDayUTC());
        return;
    }
    Publish(Type::DailyRankReset, GetRemainTimeText(r));
}

void UserScheduleManager::WeeklyRankResetRule() {
    auto* users = UserDataManager::Instance();
    auto* time = TimeManager::Instance();
    if (!users || !time) return;
    const int64_t r = static_cast<int64_t>(users->GetWeeklyRankResetTime()) - time->GetCurrentTime();
    if (r < 0) {
        // Same pattern as the daily rule, but the next deadline is the coming Monday in UTC.
        users->SetWeeklyRankResetTime(time->GetNextDayofWeekUTC(kMonday));
        return;
    }
    Publish(Type::WeeklyRankReset, GetRemainTimeText(r));
}

void UserScheduleManager::EventRaceRule() {
    auto* users = UserDataManager::Instance();
    auto* time = TimeManager::Instance();
    if (!users || !time) return;
    const EventRaceState state = users->GetEventRaceState();
    if (state == EventRaceState::None) return;
    // A lambda rather than a stored value, because the deadline may be rewritten below and each
    // use needs the current one.
    auto remain = [&] {
        return static_cast<int64_t>(users->GetEventRaceEventTime()) - time->GetCurrentTime();
    };
    if (auto* vars = VariableManager::Instance()) {
        // None has returned above, so the last branch stands for End.
        const int64_t length = state == EventRaceState::Wait      ? vars->EventRaceWaitTime
                               : state == EventRaceState::Start   ? vars->EventRaceStartTime
                               : state == EventRaceState::Running ? vars->EventRaceRunningTime
                                                                  : vars->EventRaceEndTime;
        if (remain() > length) {
            // The clock was set back: the phase cannot last longer than its own length.
            spdlog::warn(
                "UserScheduleManager: the race phase {} ends in {} s, more than its {} s; it ends then",
                engine::EnumName(state), remain(), length);
            // A Wait phase of 600 s whose deadline lies 5000 s ahead gets a deadline 600 s from
            // now.
            users->SetEventRaceEventTime(static_cast<int32_t>(time->GetCurrentTime() + length));
        }
    }
    if (remain() < 0) {
        // One phase per tick: each new phase is timed from the tick that saw the deadline.
        switch (state) {
            case EventRaceState::Wait:
                users->SetEventRace(EventRaceState::Start);
                break;
            // No branch here leads to Running: an expired Start falls back to Wait, so a race has
            // to be started from outside this rule.
            case EventRaceState::Start:
                users->SetEventRace(EventRaceState::Wait);  // the join window ran out
                break;
            case EventRaceState::Running:
                // Called while the state is still Running; after SetEventRace the link would find
                // the race already at End.
                CallLink(PlayerLinks::Get().CheckEventRace);  // bring the opponents' scores up to date
                users->SetEventRace(EventRaceState::End);
                break;
            case EventRaceState::End:
                users->SetEventRace(EventRaceState::Wait);
                break;
            default:
                break;
        }
    }
    // Reads the deadline afresh, so a change made in this tick shows at once; a deadline still in
    // the past reads "0m 00s".
    Publish(Type::Event_Race, GetRemainTimeText(remain()));
}

static const bool kRegistered = engine::RegisterComponent<UserScheduleManager>("UserScheduleManager");
