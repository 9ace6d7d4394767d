// FrameClock: turns real frame lengths into whole ticks, so game logic only ever sees frames of
// n / rate seconds.
//
// Windowed play measures its frames on the wall clock; handing those lengths to the game would make
// every game depend on the machine's timing and a recording would have to keep each length. Instead
// each frame is given the whole ticks elapsed since the last one (the remainder carries over, so game
// time keeps pace with the wall clock to within one tick), at most kMaxTicks (the runtime clamps a
// longer frame anyway). Nearly every frame is one tick; a replay stores only the frames that are not.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

class FrameClock {
public:
    static constexpr int kMaxTicks = 20;

    explicit FrameClock(int rate = 60) : m_rate(std::max(1, rate)) {}

    int rate() const { return m_rate; }
    double TickSeconds(int ticks) const { return static_cast<double>(ticks) / m_rate; }

    // The whole ticks in `realSeconds` plus what was left over from earlier frames.
    int Advance(double realSeconds) {
        if (!(realSeconds > 0)) realSeconds = 0;
        m_remainder = std::min(m_remainder + realSeconds * m_rate, static_cast<double>(kMaxTicks) + 1);
        const int ticks = std::min(kMaxTicks, static_cast<int>(std::floor(m_remainder + 1e-6)));
        m_remainder = std::max(0.0, m_remainder - ticks);
        return ticks;
    }

private:
    int m_rate;
    double m_remainder = 0;  // in ticks
};

}  // namespace engine
