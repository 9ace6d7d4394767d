// Replaying a recorded game headless to prove its result: what a score verifier runs.
//
// Rules:
// - The bytes are a replay file as the game writes it. A replay of another build is not played (its
//   build id is answered); a malformed one is answered with the parser's reason.
// - The game runs as `--replay` runs it: the whole game from start-up, with no window, no sound, an
//   offline network and a player store in memory, fed the recorded input frame by frame. Nothing is
//   drawn. The process's VDD_ settings are cleared first: the host must not change the game.
// - It stops at the recorded last frame, or fails once start-up, the lobby wait and the recorded
//   frames have run `slackFrames` over, so a replay never runs unbounded.
// - The game keeps process-wide state (managers, the template library): play one replay per process.
//   A verifier runs each in a child process of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dev/ReplayFile.hpp"

namespace replay {

struct Verification {
    enum class Outcome { Played, Malformed, OtherBuild, Failed };
    Outcome outcome = Outcome::Failed;
    std::string buildId;  // the replay's, when it could be read
    Result recorded;      // what the file says
    Result replayed;      // what the game came to (Played)
    std::optional<uint32_t> departedAt;
    std::string detail;

    // Played, and the game came to the recorded score, watermelons and frame count.
    bool Reproduced() const {
        return outcome == Outcome::Played && replayed.score == recorded.score &&
               replayed.watermelons == recorded.watermelons && replayed.frames == recorded.frames;
    }
};

struct VerifyOptions {
    std::string assetDir;
    uint32_t maxFrames = Replay::kMaxFrames;  // a longer recorded game is refused unplayed
    uint32_t slackFrames = 60 * 60 * 10;      // start-up and lobby allowance
};

// Reads the replay's header only: its build id and recorded result, or why it cannot be read.
Verification Inspect(std::string_view bytes);
Verification VerifyHeadless(std::string_view bytes, const VerifyOptions& options);

}  // namespace replay
