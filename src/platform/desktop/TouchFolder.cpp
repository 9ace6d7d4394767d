/*
 * Gathers touch events that arrive between frames and turns them into at most one report per
 * finger id per frame. Down, Move, Up and Cancel only update the contact list; EmitFrame reads it,
 * passes touches to the input state and drops contacts whose end was reported. FingerIds
 * separately maps keys to small positive ids.
 */
#include "platform/desktop/TouchFolder.hpp"

#include <algorithm>

namespace platform {

using engine::TouchPhase;
using engine::Vector2;

TouchFolder::Contact* TouchFolder::Live(int id) {
    // Newest first: an older contact of the same id may still be waiting to report its end.
    for (auto it = m_contacts.rbegin(); it != m_contacts.rend(); ++it)
        if (it->id == id && !it->end) return &*it;
    return nullptr;
}

void TouchFolder::Down(int id, Vector2 position) {
    if (Contact* old = Live(id)) old->end = TouchPhase::Canceled;
    // At the limit the new contact is dropped, so its later Move and Up find nothing live and do
    // nothing. Contacts still waiting to report their end count too.
    if (m_contacts.size() >= kMaxContacts) return;
    Contact c;
    c.id = id;
    c.position = position;
    c.reported = position;
    m_contacts.push_back(c);
}

void TouchFolder::Move(int id, Vector2 position) {
    if (Contact* c = Live(id)) c->position = position;
}

void TouchFolder::Up(int id, Vector2 position) {
    if (Contact* c = Live(id)) {
        c->position = position;
        c->end = TouchPhase::Ended;
    }
}

void TouchFolder::Cancel(int id) {
    if (Contact* c = Live(id)) c->end = TouchPhase::Canceled;
}

void TouchFolder::CancelAll() {
    for (auto& c : m_contacts)
        if (!c.end) c.end = TouchPhase::Canceled;
}

void TouchFolder::EmitFrame(engine::InputState& input) {
    m_seen.clear();
    bool anyGone = false;
    for (auto& c : m_contacts) {
        // One report per id per frame: a later contact of the same id waits until the earlier is gone.
        if (std::find(m_seen.begin(), m_seen.end(), c.id) != m_seen.end()) continue;
        m_seen.push_back(c.id);

        engine::Touch t;
        t.fingerId = c.id;
        // Began comes first even if the finger has already lifted, so a quick tap spans two
        // frames. It uses the down position: down at x=10, moved to 14 before the frame, gives
        // Began at 10, then Moved with delta 4.
        if (!c.began) {
            c.began = true;
            t.phase = TouchPhase::Began;
            t.position = c.reported;
        } else if (c.end) {
            t.phase = *c.end;
            t.position = c.position;
            t.deltaPosition = c.position - c.reported;
            c.gone = true;
            anyGone = true;
        } else {
            t.phase = c.position == c.reported ? TouchPhase::Stationary : TouchPhase::Moved;
            t.position = c.position;
            t.deltaPosition = c.position - c.reported;
            c.reported = c.position;
        }
        input.AddTouch(t);
    }
    // Erasing waits until the loop is over, as removal inside it would disturb the iteration.
    if (anyGone) std::erase_if(m_contacts, [](const Contact& c) { return c.gone; });
}

int FingerIds::Acquire(Key key) {
    if (int id = Find(key); id >= 0) return id;
    // Ids start at 1 and gaps are refilled: with 1 and 3 held, the next key gets 2.
    int id = 1;
    // Few fingers at once: a linear search for the smallest free id is plenty.
    while (std::any_of(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; })) ++id;
    m_entries.push_back({key, id});
    return id;
}

int FingerIds::Find(Key key) const {
    for (const auto& e : m_entries)
        if (e.key == key) return e.id;
    return -1;
}

// Returns the id the key held, or -1 if it held none; that id can be handed out again at once.
int FingerIds::Release(Key key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->key == key) {
            int id = it->id;
            m_entries.erase(it);
            return id;
        }
    }
    return -1;
}

}  // namespace platform
