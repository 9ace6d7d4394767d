/*
 * Carries a coroutine from its start to its destruction. Start takes the frame out of a Routine
 * and ties it to a shared RoutineState; engine waits write their condition into that state through
 * SetWait, and the two Resume passes read it to choose whom to continue. Ending and stopping both
 * go through Release, which destroys the frame, or only marks the state while the frame is
 * executing. Release leaves finished states in m_states while a pass walks it by index.
 */
#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>

#include "engine/Object.hpp"
#include "engine/RoutineScheduler.hpp"
#include "engine/Runtime.hpp"

namespace engine {

// Runs inside the coroutine's implicit catch block, so a bare throw brings the exception back for
// sorting by type. Returning normally leads to the final suspend point, where Resume sees done()
// and releases the routine.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        spdlog::error("routine ended by an exception: {}", e.what());
    } catch (...) {
        spdlog::error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

namespace {
uint64_t g_nextRoutineId = 1;  // never reused, across runtimes too
}

void RoutineHandle::Stop() {
    if (m_id && Runtime::HasCurrent()) Runtime::Current().routines().Stop(m_id);
    m_id = 0;
}

bool RoutineHandle::IsRunning() const {
    return m_id && Runtime::HasCurrent() && Runtime::Current().routines().IsRunning(m_id);
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    // Copied so that the condition does not depend on this handle, which may be cleared or gone
    // when it is checked.
    const uint64_t target = m_id;
    detail::SetWait(h, WaitKind::Until, 0, [target] {
        return !Runtime::HasCurrent() || !Runtime::Current().routines().IsRunning(target);
    });
}

namespace detail {
// Times count from the clock at suspension: 0.5 seconds at game time 2.0 gives resumeAt 2.5. Kinds
// without a duration leave resumeAt stale, and Due does not read it for them.
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred) {
    RoutineState* s = h.promise().state;
    assert(s && "co_await on an engine wait outside a started routine");
    auto& time = Runtime::Current().time();
    s->wait = kind;
    s->suspendedFrame = time.frameCount;
    s->predicate = std::move(pred);
    if (kind == WaitKind::GameSeconds) s->resumeAt = time.time + seconds;
    if (kind == WaitKind::RealSeconds) s->resumeAt = time.unscaledTime + seconds;
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto state = std::make_shared<RoutineState>();
    state->id = g_nextRoutineId++;
    state->handle = h;
    state->owner = owner;
    state->ownerLife = owner ? owner->Life() : nullptr;
    h.promise().state = state.get();
    m_states.push_back(state);
    m_byId[state->id] = state;
    // Counted before the first Resume, since a routine that ends without waiting is released in
    // there and lowers the count again.
    if (owner) ++owner->m_routineCount;
    const uint64_t id = state->id;
    Resume(state);  // runs to the first wait, as callers expect
    return RoutineHandle(id);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    // A copy, not a reference: the routine may stop itself while it runs, dropping the caller's.
    auto keep = state;  // NOLINT(performance-unnecessary-copy-initialization)
    keep->wait = WaitKind::None;
    keep->predicate = nullptr;
    // While this is set, Release only marks the routine, so the frame is not destroyed under its
    // own executing code.
    keep->running = true;
    keep->lastPass = m_pass;
    keep->handle.resume();
    keep->running = false;
    if (keep->handle.done()) keep->finished = true;
    if (keep->finished || keep->stopRequested) Release(*keep);
}

void RoutineScheduler::Release(RoutineState& s) {
    if (s.running) {
        s.stopRequested = true;  // destroyed once it suspends
        return;
    }
    if (s.handle) {
        auto h = s.handle;
        // Emptied before destroy(), because destructors of the frame's locals may stop this same
        // routine again; the nested Release then finds no handle to destroy.
        s.handle = {};
        h.destroy();
    }
    s.finished = true;
    m_byId.erase(s.id);
    // The life block is asked first since the owner may be gone; clearing owner below keeps a
    // second Release from lowering the count twice.
    if (s.owner && s.ownerLife && s.ownerLife->alive) --s.owner->m_routineCount;
    s.owner = nullptr;
    m_holes = true;
    if (m_walking == 0) Compact();
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->stopRequested = true;
    Release(*state);
}

void RoutineScheduler::Stop(uint64_t id) {
    auto it = m_byId.find(id);
    if (it == m_byId.end()) return;
    if (auto s = it->second.lock()) Stop(s);
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    auto it = m_byId.find(id);
    if (it == m_byId.end()) return false;
    auto s = it->second.lock();
    return s && !s->finished && !s->stopRequested;
}

void RoutineScheduler::StopAllFor(const Component* owner) {
    if (!owner || owner->m_routineCount == 0) return;
    // Copy: stopping destroys frames whose locals may stop further routines.
    auto snapshot = m_states;
    for (auto& s : snapshot)
        if (s->owner == owner && !s->finished) Stop(s);
}

void RoutineScheduler::StopAll() {
    auto snapshot = m_states;
    for (auto& s : snapshot)
        if (!s->finished) Stop(s);
    m_states.clear();
    m_byId.clear();
}

bool RoutineScheduler::Due(const RoutineState& s) const {
    const auto& t = m_runtime.time();
    if (s.finished || s.stopRequested || s.running || s.lastPass == m_pass) return false;
    if (s.wait == WaitKind::EndOfFrame || s.wait == WaitKind::None) return false;
    // A wait begun in frame 10 is refused until frameCount is 11, even if its time or condition is
    // already met.
    if (s.suspendedFrame >= t.frameCount) return false;
    switch (s.wait) {
        // A few microseconds of slack: frame times are floats, and 6 x 0.05 must reach 0.3.
        case WaitKind::GameSeconds:
            return t.time + 1e-5 >= s.resumeAt;
        case WaitKind::RealSeconds:
            return t.unscaledTime + 1e-5 >= s.resumeAt;
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Until:
            return !s.predicate || s.predicate();
        default:
            return false;
    }
}

void RoutineScheduler::ResumeWaiting() {
    ++m_pass;
    ++m_walking;
    // Routines started during the pass land beyond n; they have already run to their first wait.
    const size_t n = m_states.size();
    for (size_t i = 0; i < n; ++i) {
        // Holds its own reference: a resumed routine may start others, and growth of the vector
        // would invalidate a reference into it.
        auto s = m_states[i];
        if (!s || !s->handle) continue;
        bool due = false;
        try {
            due = Due(*s);
        } catch (const std::exception& e) {
            spdlog::error("routine wait condition threw: {}", e.what());
            Stop(s);
            continue;
        }
        if (due) Resume(s);
    }
    --m_walking;
    if (m_holes) Compact();
}

// Compares no frame numbers, unlike Due, so an EndOfFrame wait begun in this frame's Update ends
// in this frame. Waiting for EndOfFrame again lasts until the next pass, as a slot is visited
// once.
void RoutineScheduler::ResumeEndOfFrame() {
    ++m_pass;
    ++m_walking;
    const size_t n = m_states.size();
    for (size_t i = 0; i < n; ++i) {
        auto s = m_states[i];
        if (!s || !s->handle || s->finished || s->stopRequested || s->lastPass == m_pass) continue;
        if (s->wait == WaitKind::EndOfFrame) Resume(s);
    }
    --m_walking;
    if (m_holes) Compact();
}

void RoutineScheduler::Compact() {
    m_states.erase(std::remove_if(m_states.begin(), m_states.end(),
                                  [](const std::shared_ptr<RoutineState>& s) { return !s || s->finished; }),
                   m_states.end());
    m_holes = false;
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(
        std::count_if(m_states.begin(), m_states.end(), [](const auto& s) { return s && !s->finished; }));
}

}  // namespace engine
