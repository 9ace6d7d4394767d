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
#include <type_traits>

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, Until, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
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

// Stops one routine; empty once the routine has ended or was never started. A handle is a plain id
// (trivially copyable and destructible), looked up in the running routines, so it can never reach a
// routine that has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : m_id(id) {}
    void Stop();
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    uint64_t id() const { return m_id; }

    // co_await handle: waits until the routine has ended.
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    uint64_t m_id = 0;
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

// Every awaitable here is trivially destructible on purpose: GCC 12 destroys the temporaries of a
// co_await expression twice when the routine's frame is destroyed while it waits (a routine stopped
// mid-wait). So the predicate lives on the heap and moves into the routine when the wait begins, and
// a handle is a plain id. The same holds for anything else built inside the co_await expression: a
// predicate whose captures own memory (a string, a shared_ptr, a std::function) must be named first,
//   auto until = WaitUntil{[request] { return request->IsDone(); }};
//   co_await until;
// or built inside a helper function that returns the WaitUntil; captures of references, pointers and
// numbers may be written inline.
struct WaitUntil {
    // Constrained so that it never stands in for the move constructor (which clang-tidy 14 does not
    // see through a requires clause).
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, WaitUntil>)
        WaitUntil(F&& predicate)  // NOLINT(bugprone-forwarding-reference-overload)
        : m_predicate(new std::function<bool()>(std::forward<F>(predicate))) {}
    WaitUntil(WaitUntil&& o) noexcept : m_predicate(o.m_predicate) { o.m_predicate = nullptr; }
    WaitUntil(const WaitUntil&) = delete;
    WaitUntil& operator=(const WaitUntil&) = delete;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        std::function<bool()> predicate;
        if (m_predicate) predicate = std::move(*m_predicate);
        delete m_predicate;
        m_predicate = nullptr;
        detail::SetWait(h, WaitKind::Until, 0, std::move(predicate));
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()>* m_predicate;
};
static_assert(std::is_trivially_destructible_v<WaitUntil>);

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
