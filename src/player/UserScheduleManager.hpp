// The clock-driven rules: heart refill, the daily reset of the free coin gifts, the daily and weekly
// rank resets and the race phases.
//
// Each rule is a tick routine (TimeFlow) that runs the rule at once and then once a second of game
// time: it compares a deadline stored in the player records with the clock and fires the rule when
// the deadline has passed, otherwise it publishes the remaining time to the subscribers of its
// scheduler's TimerText. A scheduler tells its TimerActivator subscribers true when its routine
// (re)starts and false when it stops. Deadlines live in the records, so a rule that fell due while
// the game was closed fires on the first tick after the next start.
//
// Rules:
// - No routine runs before LoadComplete; Active* calls made earlier are ignored.
// - A rule may restart or stop its own scheduler from inside a tick (the heart rule does, through the
//   heart write); the newest start or stop wins, also when it happens during the first tick.
// - Subscribers may deregister from inside a callback; one registered during a callback is first
//   called on the next notice. Regist answers a subscription id that Deregist takes.
// - Clock arithmetic is done in 64 bits: a stored deadline far in the past or the future never wraps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Routine.hpp"

class UserScheduleManager : public SceneSingleton<UserScheduleManager> {
public:
    enum class SchedulerType : int32_t {
        HeartRefill = 0,
        DailyReset = 1,
        DailyRankReset = 2,
        WeeklyRankReset = 3,
        Event_Race = 4,
        DailyAttendance = 5,
    };

    using TimerActivator = std::function<void(bool active)>;
    using TimerText = std::function<void(const std::string& time)>;

    template <class Fn>
    class CallbackList {
    public:
        int Add(int id, Fn fn) {
            m_entries.push_back({id, std::move(fn)});
            return id;
        }
        bool Remove(int id);
        template <class... Args>
        void Notify(const Args&... args);
        size_t Count() const;

    private:
        struct Entry {
            int id;
            Fn fn;
        };
        std::vector<Entry> m_entries;
        int m_notifying = 0;
    };

    class Scheduler {
    public:
        // Restarts the tick routine on `owner` with `callback`.
        void ActiveRoutine(UserScheduleManager& owner, std::function<void(bool)> callback);
        void StopRoutine();
        bool IsRunning() const { return Routine.IsRunning(); }

        CallbackList<UserScheduleManager::TimerActivator> TimerActivator;
        CallbackList<UserScheduleManager::TimerText> TimerText;
        engine::RoutineHandle Routine;

    private:
        uint64_t m_generation = 0;
    };

    void Initialize() override;
    void LoadComplete() override;

    void ActiveDailyReset();
    void ActiveHeartRefill();
    void ActiveDailyRankReset();
    void ActiveWeeklyRankReset();
    void ActiveEventRace();

    int Regist(SchedulerType schedulerType, TimerText action);
    int Regist(SchedulerType schedulerType, TimerActivator action);
    // Removes the subscription `id` (text or activator) of that scheduler.
    void Deregist(SchedulerType schedulerType, int id);

    // Calls timeFlowCallback(false) at once, then timeFlowCallback(true) every second, forever.
    engine::Routine TimeFlow(std::function<void(bool)> timeFlowCallback);

    Scheduler* GetScheduler(SchedulerType schedulerType);
    bool IsStarted() const { return m_started; }

    // "1d 01h", "1h 02m" or "0m 59s" for r seconds (negative counts as 0).
    static std::string GetRemainTimeText(int64_t remain);
    // "MM:SS" until the next heart.
    static std::string GetHeartTimeText(int64_t remain);

private:
    void HeartRefillRule();
    void DailyResetRule();
    void DailyRankResetRule();
    void WeeklyRankResetRule();
    void EventRaceRule();
    void Publish(SchedulerType type, const std::string& text);

    std::map<SchedulerType, Scheduler> m_schedulerDictionary;
    int m_nextSubscription = 1;
    bool m_started = false;
};

VDD_ENUM_NAMES(UserScheduleManager::SchedulerType,
               {{"HeartRefill", UserScheduleManager::SchedulerType::HeartRefill},
                {"DailyReset", UserScheduleManager::SchedulerType::DailyReset},
                {"DailyRankReset", UserScheduleManager::SchedulerType::DailyRankReset},
                {"WeeklyRankReset", UserScheduleManager::SchedulerType::WeeklyRankReset},
                {"Event_Race", UserScheduleManager::SchedulerType::Event_Race},
                {"DailyAttendance", UserScheduleManager::SchedulerType::DailyAttendance}});

template <class Fn>
bool UserScheduleManager::CallbackList<Fn>::Remove(int id) {
    for (auto& e : m_entries)
        if (e.id == id && e.fn) {
            e.fn = nullptr;  // compacted once no notice is walking the list
            if (m_notifying == 0) std::erase_if(m_entries, [](const Entry& x) { return !x.fn; });
            return true;
        }
    return false;
}

template <class Fn>
template <class... Args>
void UserScheduleManager::CallbackList<Fn>::Notify(const Args&... args) {
    ++m_notifying;
    const size_t n = m_entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (!m_entries[i].fn) continue;
        Fn fn = m_entries[i].fn;  // the entry may be removed (and the vector grown) during the call
        fn(args...);
    }
    if (--m_notifying == 0) std::erase_if(m_entries, [](const Entry& x) { return !x.fn; });
}

template <class Fn>
size_t UserScheduleManager::CallbackList<Fn>::Count() const {
    size_t n = 0;
    for (auto& e : m_entries)
        if (e.fn) ++n;
    return n;
}
