// Folding raw pointer events into the runtime's one-phase-per-frame touch stream.
//
// The driver feeds Down / Move / Up / Cancel as they arrive (finger 0 is the left mouse button, touch
// fingers are 1, 2, ...) and calls EmitFrame once a frame. The rules:
// - Each contact reports exactly one phase per frame: Began on its first frame (at the down position),
//   then Moved when its position changed since the last report, else Stationary, and finally Ended or
//   Canceled (at the up position), after which it is gone.
// - Nothing is merged or lost: a down and up in one frame report Began, then Ended next frame; an up
//   and a new down of the same id in one frame report Ended, then Began next frame.
// - Touches come out oldest press first, so index 0 is the first touch.
// - Move and Up apply to the live contact of that id; without one they are ignored. A second Down on
//   a live id means its Up was lost: the old contact is canceled and a new one starts.
// Positions are whatever the driver passes (view pixels); no SDL types here, so tests drive it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Input.hpp"

namespace platform {

class TouchFolder {
public:
    void Down(int id, engine::Vector2 position);
    void Move(int id, engine::Vector2 position);
    void Up(int id, engine::Vector2 position);
    void Cancel(int id);
    // Cancels every live contact (focus went elsewhere: their ups may never come).
    void CancelAll();

    // Appends this frame's touches to `input` (after the caller's BeginFrame).
    void EmitFrame(engine::InputState& input);

    // Nothing live and nothing left to report.
    bool Empty() const { return m_contacts.empty(); }

    // A stuck autoclicker cannot grow the queue without bound; further downs are dropped.
    static constexpr size_t kMaxContacts = 64;

private:
    struct Contact {
        int id = 0;
        engine::Vector2 position;  // latest known
        engine::Vector2 reported;  // as of the last report (the down position until Began is out)
        bool began = false;
        bool gone = false;                      // its last report is out
        std::optional<engine::TouchPhase> end;  // Ended or Canceled, waiting to be reported
    };
    Contact* Live(int id);

    std::vector<Contact> m_contacts;  // in order of their downs
    std::vector<int> m_seen;          // scratch for EmitFrame, kept to avoid allocating each frame
};

// Small stable ids (1, 2, ...) for touch-screen fingers, which SDL names by large arbitrary numbers.
// A freed id is handed out again, smallest first, so a game that reads finger ids sees small ones.
class FingerIds {
public:
    struct Key {
        int64_t device = 0;
        int64_t finger = 0;
        bool operator==(const Key&) const = default;
    };
    // The id already given to `key`, or the smallest free one.
    int Acquire(Key key);
    // The id of `key`; -1 when it has none.
    int Find(Key key) const;
    // Frees the id of `key` and answers it; -1 when it had none.
    int Release(Key key);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        Key key;
        int id;
    };
    std::vector<Entry> m_entries;
};

}  // namespace platform
