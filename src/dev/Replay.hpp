// Recording and replaying games (see ReplayFile.hpp for what a replay holds and why).
//
// Rules:
// - The frame loop gives every frame a whole number of ticks (engine::FrameClock) and tells the
//   recorder and the player through SetFrameTicks / FrameTicks before each Tick.
// - The recorder's frame-start hook runs after the platform's input and the bot's, so it keeps what
//   the game will read. A recording begins when GameManager announces a new game (a continued game
//   is not recorded: its saved stage is not in the file) and ends when the game is over. Every game
//   is recorded, in memory (events only); the finished replay goes to ScoreReplays, which sends it
//   with the game's best score, and to the sink.
// - The player starts the recorded game from the lobby at the phase of the frame it was started in,
//   with the recorded seed, look and time state, then feeds the recorded input frame by frame. It
//   compares the state hash at every hashInterval frames and notes the first that differs.
// - What the game meets besides the touches is recorded with the start (ReplayFile.hpp): the player
//   takes the advert settings before the advert network is made (UseAdvertSettings), puts the
//   player's data in place when it arms, waits in the lobby until the same full-screen adverts are
//   loaded, and sets the interstitial pacing clock as the game starts.
// - StateHash covers what a game is: every fruit's size, position, velocity and spin, the held
//   fruit, the score and the watermelons, bit for bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "dev/ReplayFile.hpp"
#include "engine/Runtime.hpp"

namespace platform {
class DeploymentSettings;
}

namespace replay {

// The build id a replay names: version, source revision, compiler and build type.
std::string BuildId();
// Decodes a replay and refuses one of another build (OtherBuild, with both ids in `detail`).
LoadError AcceptForThisBuild(std::string_view bytes, Replay& out, std::string* detail = nullptr);
// The advert network's settings as the house network reads them, and the same written back for a
// replay's network (the recorded ones win over the environment's).
Adverts AdvertSettings(const platform::DeploymentSettings& settings);
void UseAdvertSettings(const Adverts& adverts, platform::DeploymentSettings& settings);
// A hash of the game's state now; 0 when no game is on.
uint64_t StateHash();

class Recorder {
public:
    // Each finished game goes to `sink` (the main program writes it to a file).
    explicit Recorder(std::function<void(const Replay&)> sink, bool items);
    void Attach(engine::Runtime& runtime);
    // Records a game a caller ends from outside (a frame cap): the game so far.
    void Stop() {
        if (m_on) Finish();
    }
    void SetFrameTicks(int ticks) { m_ticks = ticks; }
    bool Recording() const { return m_on; }

    // The hooks Attach installs, for a caller that calls them itself (after Bind).
    void Bind(engine::Runtime& runtime) { m_runtime = &runtime; }
    void OnFrameStart();
    void OnFrameEnd();

private:
    void Begin(uint32_t seed, bool newGame);
    void Finish();
    void Capture(uint32_t frame);

    engine::Runtime* m_runtime = nullptr;
    std::function<void(const Replay&)> m_sink;
    bool m_items = false;
    bool m_on = false;
    bool m_capturedThisFrame = false;
    bool m_firstPending = false;
    int m_ticks = 1;
    uint32_t m_frame = 0;
    bool m_paused = false;
    int m_viewW = 0, m_viewH = 0;
    uint64_t m_mergesAtStart = 0;
    Replay m_replay;
};

class Player {
public:
    explicit Player(Replay replay);
    void Attach(engine::Runtime& runtime);
    // The length of the coming frame, in ticks.
    int FrameTicks() const;
    bool Finished() const { return m_done; }
    // What the game came to, and the first frame whose hash differed (none: every hash matched).
    const Result& Outcome() const { return m_outcome; }
    std::optional<uint32_t> DepartedAt() const { return m_departed; }
    bool Started() const { return m_started; }
    const Replay& Recorded() const { return m_replay; }

    // Called by the starter component for a game recorded as started during the updates.
    void StartGame();
    // The hooks Attach installs (Bind only points the player at its runtime).
    void Bind(engine::Runtime& runtime) { m_runtime = &runtime; }
    void OnFrameStart();
    void OnFrameEnd();

private:
    void Feed(uint32_t frame);

    engine::Runtime* m_runtime = nullptr;
    Replay m_replay;
    bool m_armed = false;    // set up in the lobby, waiting for the start
    int m_armedFrames = 0;   // frames waited in the lobby for the recorded adverts
    bool m_started = false;  // the game is on: frame m_frame is running
    bool m_done = false;
    uint32_t m_frame = 0;
    size_t m_next = 0;  // next event
    uint64_t m_mergesAtStart = 0;
    Result m_outcome;
    std::optional<uint32_t> m_departed;
};

}  // namespace replay
