// Frame time as game code sees it.
//
// deltaTime follows the time scale; unscaledDeltaTime does not. A frame longer than maximumDeltaTime
// (one third of a second) counts as that long, so a stall never lets physics or routines leap.
// Fixed steps accumulate scaled time and run fixedDeltaTime apart; a time scale or fixed step of 0
// runs no fixed steps at all.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start (clamped per frame)
    double fixedTime = 0;     // scaled seconds at the current or last fixed step
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Static access to the running Runtime's time, for game code.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static uint64_t frameCount();
};

}  // namespace engine
