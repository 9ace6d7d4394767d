// When a window that draws only what changes looks for changes at all.
//
// A window at rest whose only motion is decoration (the lobby's breathing buttons and sparkles: a
// frame in which only interface parts changed) shows that motion at a third of the frame rate; each
// drawn frame still shows the latest state, so nothing is lost but steps in between. The game runs
// every tick all the same: this only decides which frames are looked at and drawn.
//
// Rules, per frame in which the window would otherwise check for changes:
// - Input or any other window event, stale pixels (Looked with `stale`), or a whole frame drawn last
//   (the world moved): look now, every frame.
// - After a partial frame and with nothing from the player since, look only every kInterval frames.
// A look that found nothing changed keeps the cadence where it is: the next look is the next frame.
#pragma once

#include <cstdint>

namespace engine::render {

class DrawCadence {
public:
    static constexpr int kInterval = 3;

    // Whether this frame looks for changes; `events` counts the window's events so far.
    bool ShouldLook(uint64_t events, bool stale) {
        const bool quiet = events == m_events && !stale;
        m_events = events;
        if (!quiet || !m_lastPartial) return true;
        return ++m_sinceShown >= kInterval;
    }
    // A frame was shown: `partial` when only interface parts were drawn again.
    void Shown(bool partial) {
        m_lastPartial = partial;
        m_sinceShown = 0;
    }

private:
    uint64_t m_events = 0;
    int m_sinceShown = 0;
    bool m_lastPartial = false;
};

}  // namespace engine::render
