// The play-time clock: how long the game has been played in this playing period and over the whole
// installation, in real (unscaled) seconds, plus the period's time on the game clock (scaled).
//
// Nothing is counted until Load. A stay in the background of 600 seconds or more starts a new playing
// period (gameTime and scaledGameTime restart at 0); the installation total never restarts. The
// frame that follows a return from the background is not counted, as it spans the whole stay. The
// total is stored under "QuillonGameTime" each time it passes a whole second and flushed on every 7th
// such write, so the stored total lags by at most about 7 seconds.
#pragma once

#include <cstdint>
#include <functional>

#include "app/base/SceneSingleton.hpp"

class QuillonTimer : public SceneSingleton<QuillonTimer> {
public:
    static constexpr double NewPeriodAfterSeconds = 600;

    bool load = false;
    // Seconds are doubles: a float total stops advancing by a frame's duration after a few days of
    // play, and the total lives as long as the installation.
    double gameTime = 0;
    double gameTimeTotal = 0;
    double scaledGameTime = 0;
    int32_t gameTimeTotalInt = 0;
    bool paused = false;
    double pauseTime = 0;
    double pausedTime = 0;
    int32_t saveCount = 0;

    // Reads the stored total; once only, later calls do nothing.
    void Load();
    void Load(std::function<void()> complete) override {
        Load();
        complete();
    }

    double GetGameTime() const { return gameTime; }
    double GetGameTimeTotal() const { return gameTimeTotal; }
    double GetScaledGameTime() const { return scaledGameTime; }
    double GetPausedTime() const { return pausedTime; }
    // Whole seconds from 2022-01-01 00:00 to the local wall-clock time now.
    static int32_t GetCurrentTime();

    void Update() override;
    void OnApplicationPause(bool pause) override;
};
