// The game's clock and calendar.
//
// Clock values are signed 32-bit whole seconds of the device's local wall clock since
// 2019-01-01 00:00:00 (taken without a zone), cut toward zero; day numbers are clock values / 86400.
// Daily and weekly leaderboard boundaries fall at 00:00 UTC. Only the device clock is consulted, so
// changing the clock or the zone moves every value with it.
//
// Countdown timers run on scaled frame time; a timer starts counting on the frame after it was set,
// so one set with 0 fires on the next frame, once. Timer callbacks must not add or remove timers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/base/SceneSingleton.hpp"
#include "engine/Routine.hpp"

class TimeManager : public SceneSingleton<TimeManager> {
public:
    struct TimerAction {
        float Time = 0;
        std::function<void()> Action;
    };

    void Initialize() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    int32_t GetCurrentTime() const;
    int32_t GetCurrentDay() const;
    // The local date-time epoch + `time` seconds, as a zone-less time point.
    std::chrono::sys_seconds GetDateTime(int32_t time) const;
    int32_t GetNextDayRemainTime() const;
    int32_t GetNextDayUTC() const;
    // dayOfWeek: 0 = Sunday .. 6 = Saturday.
    int32_t GetNextDayofWeekUTC(int dayOfWeek) const;
    double GetPausedTime() const { return pausedTime; }

    const engine::WaitForSeconds& GetYield(float time);
    // False (and an error line) when `instanceID` already has a timer: remove it first.
    bool SetTimerAction(int32_t instanceID, float time, std::function<void()> action);
    void RemoveTimerAction(int32_t instanceID);
    bool HasTimerAction(int32_t instanceID) const;

    // Game speed: engine time scale, physics gravity and the fixed step follow `scale`.
    void SetTimeScale(float scale);

    float ScaledGameTime = 0;
    float UnscaledGameTime = 0;
    float TimeScale = 0;
    double pauseTime = 0;
    double pausedTime = 0;

    // The local weekday of a clock value's date: 0 = Sunday.
    static int WeekdayOf(int32_t clockValue);

private:
    struct Timer {
        int32_t id;
        TimerAction action;
        uint64_t setOnFrame;
        bool removed = false;
    };
    int32_t OffsetSeconds() const;

    engine::Vector3 m_originGravity3D{};
    engine::Vector2 m_originGravity2D{};
    std::map<float, engine::WaitForSeconds> m_cachedYieldDictionary;
    std::vector<Timer> m_timerActionDictionary;  // in the order timers were set
    bool m_walkingTimers = false;
};
