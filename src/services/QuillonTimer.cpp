/*
 * Adds the duration of each counted frame to three running clocks and stores the installation
 * total when it passes a whole second. Load must come first, since Update does nothing until
 * `load` is set. OnApplicationPause measures the stay in the background by the wall clock and sets
 * `paused`, which makes the next Update skip its frame.
 */
#include "services/QuillonTimer.hpp"

#include <chrono>
#include <cmath>

#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "platform/Services.hpp"

namespace {
constexpr const char* kGameTime = "QuillonGameTime";
constexpr int32_t kWritesPerFlush = 7;
}  // namespace

void QuillonTimer::Load() {
    if (load) return;
    gameTimeTotalInt = platform::Services().prefs->GetInt(kGameTime, 0);
    gameTimeTotal = gameTimeTotalInt;
    load = true;
}

int32_t QuillonTimer::GetCurrentTime() {
    using namespace std::chrono;
    constexpr sys_days kEpoch2022 = year{2022} / January / 1;
    return static_cast<int32_t>(
        floor<seconds>(platform::Services().clock->Now().LocalAsUtc() - kEpoch2022).count());
}

void QuillonTimer::Update() {
    if (!load) return;
    // Taken before this frame is added, so it holds the old second: 41.99 plus 0.02 gives 42
    // against 41, and 42 is written.
    gameTimeTotalInt = static_cast<int32_t>(std::floor(gameTimeTotal));
    if (paused) {
        paused = false;
        return;
    }
    gameTimeTotal += engine::Time::unscaledDeltaTime();
    gameTime += engine::Time::unscaledDeltaTime();
    scaledGameTime += engine::Time::deltaTime();

    const auto whole = static_cast<int32_t>(std::floor(gameTimeTotal));
    if (whole <= gameTimeTotalInt) return;
    auto& prefs = *platform::Services().prefs;
    prefs.SetInt(kGameTime, whole);
    if (saveCount >= kWritesPerFlush - 1) {
        saveCount = 0;
        prefs.Flush();
    } else {
        ++saveCount;
    }
}

void QuillonTimer::OnApplicationPause(bool pause) {
    if (pause) {
        pauseTime = GetCurrentTime();
        return;
    }
    pausedTime = GetCurrentTime() - pauseTime;
    if (pausedTime >= NewPeriodAfterSeconds) {
        gameTime = 0;
        scaledGameTime = 0;
    }
    // Restarted so that another resume with no pause in between measures from here, not from the
    // old pause.
    pauseTime = GetCurrentTime();
    paused = true;
}

static const bool kRegistered = engine::RegisterComponent<QuillonTimer>("QuillonTimer");
