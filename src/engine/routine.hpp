// Routines: timed procedures written as C++20 coroutines and resumed by the frame loop.
//
//   engine::Routine Blink(Sprite* s) {
//       for (;;) { s->Toggle(); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   auto handle = StartRoutine(Blink(sprite));   // on a Component; runs to its first co_await now
//   handle.Stop();                                // the frame is destroyed, locals are destructed
//
// Rules:
// - A routine belongs to the component that started it. Deactivating or destroying that component's
//   object stops all of its routines; disabling the component alone does not.
// - Waits: WaitForSeconds (game time, follows the time scale), WaitForSecondsRealtime, WaitUntil
//   (predicate checked once a frame), NextFrame, EndOfFrame (after rendering, same frame), and
//   co_await on a RoutineHandle (until that routine has ended). Every wait but EndOfFrame is first
//   checked in the frame after the one it began in, so a routine runs at most once per frame phase.
// - An exception escaping a routine is logged and ends that routine only.
// - A routine may stop itself or others at any time; a routine that is running is destroyed as soon
//   as it suspends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Until, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// Stops one routine; empty once the routine has ended or was never started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    void Stop();
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

    // co_await handle: waits until the routine has ended.
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::weak_ptr<RoutineState> m_state;
};

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred);
}

struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::GameSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::RealSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Until, 0, predicate); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

}  // namespace engine
