/*
 * Derives calendar values from the device's local clock, counts down one timer per id and applies
 * the game speed. Calendar methods start from GetCurrentTime and work in 64 bits before clamping
 * back to a 32-bit clock value. Timers are only marked as removed while Update walks the list, and
 * are erased once the walk is over. Initialize has to run before SetTimeScale, which scales the
 * gravity saved there.
 */
#include "app/base/TimeManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "platform/Services.hpp"

namespace {
using namespace std::chrono;

constexpr int64_t kDay = 86400;
constexpr int64_t kWeek = 604800;

// 2019-01-01 00:00:00 as seconds of the Unix era.
const int64_t kEpoch = duration_cast<seconds>(sys_days{year{2019} / 1 / 1}.time_since_epoch()).count();

// Rounds down where plain division cuts toward zero, so moments before the epoch fall on the right
// day: -1 / 86400 gives -1 here, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t LocalSecondsSinceEpoch() {
    const auto reading = platform::Services().clock->Now();
    const auto local = duration_cast<milliseconds>(reading.LocalAsUtc().time_since_epoch()).count();
    // Fractions cut toward zero.
    return (local - kEpoch * 1000) / 1000;
}

// Out-of-range values stick at the 32-bit limits instead of wrapping to the opposite sign.
int32_t ToClock(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

void TimeManager::Initialize() {
    SceneSingleton::Initialize();
    auto& physics = engine::Runtime::Current().physics();
    m_originGravity3D = physics.gravity3D;
    m_originGravity2D = physics.gravity2D;
}

int32_t TimeManager::GetCurrentTime() const {
    return ToClock(LocalSecondsSinceEpoch());
}

int32_t TimeManager::GetCurrentDay() const {
    return GetCurrentTime() / static_cast<int32_t>(kDay);
}

std::chrono::sys_seconds TimeManager::GetDateTime(int32_t time) const {
    return sys_seconds{seconds{kEpoch + time}};
}

// At 90000 the next midnight is 172800, which leaves 82800. Exactly at midnight the answer is a
// full day, 86400, not 0.
int32_t TimeManager::GetNextDayRemainTime() const {
    const int64_t now = GetCurrentTime();
    return ToClock((now + kDay) / kDay * kDay - now);
}

int32_t TimeManager::OffsetSeconds() const {
    return platform::Services().clock->Now().utcOffsetSeconds;
}

int TimeManager::WeekdayOf(int32_t clockValue) {
    // 2019-01-01 was a Tuesday.
    const int64_t day = FloorDiv(clockValue, kDay);
    // Day 0 gives 2, Tuesday. The second modulo keeps earlier days in 0 to 6: day -3 gives -1,
    // then 6, Saturday.
    return static_cast<int>(((day + 2) % 7 + 7) % 7);
}

int32_t TimeManager::GetNextDayUTC() const {
    const int64_t now = GetCurrentTime();
    const int64_t tomorrow = (FloorDiv(now, kDay) + 1) * kDay;
    const int64_t b = tomorrow + OffsetSeconds();
    return ToClock(b > now ? b : b + kDay);
}

int32_t TimeManager::GetNextDayofWeekUTC(int dayOfWeek) const {
    const int64_t now = GetCurrentTime();
    const int today = WeekdayOf(static_cast<int32_t>(now));
    // Days until the wanted weekday, 0 to 6, with 0 meaning today.
    const int ahead = ((dayOfWeek - today) % 7 + 7) % 7;
    const int64_t date = (FloorDiv(now, kDay) + ahead) * kDay;
    // Midnight UTC falls at the zone's offset on the local clock. With now 36000 (a Tuesday),
    // dayOfWeek 1 and offset 32400, ahead is 6 and the result is 518400 + 32400 = 550800. With
    // dayOfWeek 2 and offset -18000, b is -18000, already past, so a week is added: 586800.
    const int64_t b = date + OffsetSeconds();
    return ToClock(b > now ? b : b + kWeek);
}

// One wait object is kept per exact float value. The returned reference stays valid as the cache
// grows, because map nodes do not move.
const engine::WaitForSeconds& TimeManager::GetYield(float time) {
    auto it = m_cachedYieldDictionary.find(time);
    if (it == m_cachedYieldDictionary.end())
        it = m_cachedYieldDictionary.emplace(time, engine::WaitForSeconds{time}).first;
    return it->second;
}

bool TimeManager::SetTimerAction(int32_t instanceID, float time, std::function<void()> action) {
    if (HasTimerAction(instanceID)) {
        spdlog::error("TimeManager: a timer for {} is already set; remove it first", instanceID);
        return false;
    }
    m_timerActionDictionary.push_back({instanceID, {time, std::move(action)}, engine::Time::frameCount()});
    return true;
}

bool TimeManager::HasTimerAction(int32_t instanceID) const {
    // A timer marked as removed no longer counts, even while it is still in the list.
    return std::any_of(m_timerActionDictionary.begin(), m_timerActionDictionary.end(),
                       [&](const Timer& t) { return t.id == instanceID && !t.removed; });
}

void TimeManager::RemoveTimerAction(int32_t instanceID) {
    for (auto& t : m_timerActionDictionary)
        if (t.id == instanceID) t.removed = true;
    // Erasing during Update's walk would shift the entries it is indexing, so there the mark alone
    // has to do until the walk ends.
    if (!m_walkingTimers) std::erase_if(m_timerActionDictionary, [](const Timer& t) { return t.removed; });
}

void TimeManager::Update() {
    const float dt = engine::Time::deltaTime();
    ScaledGameTime += dt;
    UnscaledGameTime += engine::Time::unscaledDeltaTime();
    if (m_timerActionDictionary.empty()) return;

    const uint64_t frame = engine::Time::frameCount();
    m_walkingTimers = true;
    const size_t n = m_timerActionDictionary.size();
    for (size_t i = 0; i < n; ++i) {
        Timer& t = m_timerActionDictionary[i];
        if (t.removed || t.setOnFrame >= frame) continue;
        t.action.Time -= dt;
        if (t.action.Time <= 0) {
            t.removed = true;  // fires once, even if its action throws
            // Moved to a local, so the running callable does not live in the timer list.
            auto action = std::move(t.action.Action);
            if (action) action();
        }
    }
    m_walkingTimers = false;
    std::erase_if(m_timerActionDictionary, [](const Timer& t) { return t.removed; });
}

// Uses the wall clock in whole seconds; pausedTime holds the latest pause alone, not a sum.
void TimeManager::OnApplicationPause(bool paused) {
    if (paused)
        pauseTime = GetCurrentTime();
    else
        pausedTime = GetCurrentTime() - pauseTime;
}

void TimeManager::SetTimeScale(float scale) {
    TimeScale = scale;
    auto& rt = engine::Runtime::Current();
    // Scales the gravity saved by Initialize, not the current one, so repeated calls do not
    // compound: 0.5 and then 1 restores the original.
    rt.physics().gravity3D = m_originGravity3D * scale;
    rt.physics().gravity2D = m_originGravity2D * scale;
    rt.time().timeScale = std::max(0.0f, scale);
    rt.time().fixedDeltaTime = 0.02f * std::max(0.0f, scale);
}

static const bool kRegistered = engine::RegisterComponent<TimeManager>("TimeManager");
