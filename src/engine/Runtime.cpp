/*
 * Advances the clocks once per Tick and then leads hooks, components and routines through the
 * frame's phases, which all read those same clocks. Components are started from a queue that is
 * drained ahead of each kind of update, and destruction is queued until the end of the frame.
 * Constructing a Runtime makes it current and destroying it restores the previous one, so nested
 * runtimes must go in reverse order of creation.
 */
#include "engine/Runtime.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/Guard.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;

using detail::Guard;
}  // namespace

Runtime::Runtime() : m_previous(g_current) {
    g_current = this;
}

// Scene teardown and the destructors of routine locals may use Runtime::Current(), so both happen
// while this runtime is still current. StopAll also ends routines that have no owner.
Runtime::~Runtime() {
    Shutdown();
    m_routines.StopAll();
    g_current = m_previous;
}

Runtime& Runtime::Current() {
    assert(g_current && "no engine::Runtime exists: create one before using objects or time");
    return *g_current;
}

bool Runtime::HasCurrent() {
    return g_current != nullptr;
}

void Runtime::AddFixedStepper(IFixedStepper* stepper) {
    if (std::find(m_steppers.begin(), m_steppers.end(), stepper) == m_steppers.end())
        m_steppers.push_back(stepper);
}

void Runtime::RemoveFixedStepper(IFixedStepper* stepper) {
    std::erase(m_steppers, stepper);
}

void Runtime::RunHooks(std::vector<Hook>& hooks, const char* what) {
    for (size_t i = 0; i < hooks.size(); ++i) Guard(what, hooks[i]);
}

void Runtime::RunPendingStarts() {
    if (m_scene.m_start.size() == 0) return;
    m_scene.m_start.Drain([](Component* c) {
        if (!c->isActiveAndEnabled() || c->m_started) {
            return;  // enabled again later: it will ask again
        }
        // Set before the call, so that a component queued again from within its own Start is
        // turned away above.
        c->m_started = true;
        Guard("Start", [c] { c->Start(); });
    });
}

// Time left over carries to the next frame: with a step of 0.02, a deltaTime of 0.05 runs two
// steps and keeps about 0.01. At time scale 0 the remainder is kept untouched.
void Runtime::RunFixedSteps() {
    const float step = m_time.fixedDeltaTime;
    if (step <= 0 || m_time.timeScale <= 0) return;
    m_fixedAccumulator += m_time.deltaTime;
    // A clamped frame needs at most maximumDeltaTime / step steps; more means the step is tiny.
    int budget = 64;
    while (m_fixedAccumulator >= step - 1e-7 && budget-- > 0) {
        m_fixedAccumulator -= step;
        m_time.fixedTime += step;
        m_time.inFixedStep = true;
        RunPendingStarts();
        m_scene.m_fixed.Walk([](Component* c) { Guard("FixedUpdate", [c] { c->FixedUpdate(); }); });
        for (size_t i = 0; i < m_steppers.size(); ++i) {
            IFixedStepper* s = m_steppers[i];
            Guard("physics step", [s, step] { s->FixedStep(step); });
        }
        m_time.inFixedStep = false;
    }
    // Negative only if a further step was still due after 64; exactly 64 steps leave the budget at
    // 0. Dropping the backlog keeps it from burdening the following frames.
    if (budget < 0) m_fixedAccumulator = 0;
}

// The clamp holds for both clocks: with maximumDeltaTime 0.25 and time scale 0.5, a 2 second stall
// adds 0.25 to unscaledTime and 0.125 to time.
void Runtime::Tick(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    const double clamped = std::min(realSeconds, static_cast<double>(m_time.maximumDeltaTime));
    m_time.unscaledDeltaTime = static_cast<float>(clamped);
    m_time.deltaTime = static_cast<float>(clamped * m_time.timeScale);
    m_time.unscaledTime += clamped;
    m_time.time += m_time.deltaTime;
    // Raised before the phases run, so that waits begun in the previous frame can come due in this
    // one.
    ++m_time.frameCount;

    m_phase = FramePhase::FrameStart;
    RunHooks(m_frameStartHooks, "frame start hook");
    m_phase = FramePhase::FixedSteps;
    RunFixedSteps();
    m_phase = FramePhase::Update;
    RunPendingStarts();
    m_scene.m_update.Walk([](Component* c) { Guard("Update", [c] { c->Update(); }); });
    m_phase = FramePhase::Routines;
    m_routines.ResumeWaiting();
    RunPendingStarts();
    m_phase = FramePhase::LateUpdate;
    m_scene.m_late.Walk([](Component* c) { Guard("LateUpdate", [c] { c->LateUpdate(); }); });
    m_phase = FramePhase::Render;
    RunHooks(m_renderHooks, "render hook");
    m_phase = FramePhase::EndOfFrame;
    m_routines.ResumeEndOfFrame();
    FlushDestroys();
    m_phase = FramePhase::Idle;
}

void Runtime::ScheduleDestroy(Object* target, bool isComponent, float delay) {
    m_destroys.push_back({target, target->Life(), isComponent, m_time.time + std::max(0.0f, delay)});
}

void Runtime::FlushDestroys() {
    if (m_destroys.empty()) return;
    // Destroying may schedule more: take the due ones first.
    std::vector<PendingDestroy> due;
    // Entries that stay come first. Those whose target has already died move to the due part
    // whatever their time, and are dropped in the loop below.
    auto it = std::stable_partition(m_destroys.begin(), m_destroys.end(), [this](const PendingDestroy& d) {
        return d.at > m_time.time && d.life->alive;
    });
    due.assign(std::make_move_iterator(it), std::make_move_iterator(m_destroys.end()));
    m_destroys.erase(it, m_destroys.end());
    for (auto& d : due) {
        // Asked again, since an earlier entry may have destroyed this target too, as a parent does
        // its children.
        if (!d.life->alive) continue;
        if (d.isComponent)
            DestroyImmediate(static_cast<Component*>(d.target));
        else
            DestroyImmediate(static_cast<GameObject*>(d.target));
    }
}

std::vector<Ref<Component>> Runtime::ActiveComponents() const {
    // Weak references: a receiver may destroy others while the message goes round.
    std::vector<Ref<Component>> targets;
    m_scene.ForEachComponent([&](Component& c) {
        if (c.gameObject().activeInHierarchy()) targets.emplace_back(&c);
    });
    return targets;
}

void Runtime::SetApplicationPaused(bool paused) {
    if (m_paused == paused) return;
    m_paused = paused;
    const std::vector<Ref<Component>> targets = ActiveComponents();
    for (auto& c : targets)
        if (c) Guard("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void Runtime::SetApplicationFocus(bool focused) {
    const std::vector<Ref<Component>> targets = ActiveComponents();
    for (auto& c : targets)
        if (c) Guard("OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void Runtime::Shutdown() {
    if (m_shutDown) return;
    // Set before the handlers run, so that a Shutdown called from one of them, or later by the
    // destructor, returns at once.
    m_shutDown = true;
    const std::vector<Ref<Component>> targets = ActiveComponents();
    for (auto& c : targets)
        if (c) Guard("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    m_scene.Clear();
    m_destroys.clear();
}

// ---- Time ----

float Time::deltaTime() {
    return Runtime::Current().time().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Runtime::Current().time().unscaledDeltaTime;
}
double Time::time() {
    return Runtime::Current().time().time;
}
double Time::unscaledTime() {
    return Runtime::Current().time().unscaledTime;
}
float Time::timeScale() {
    return Runtime::Current().time().timeScale;
}
// A negative scale becomes 0, which halts game time and fixed steps while unscaled time goes on.
void Time::SetTimeScale(float scale) {
    Runtime::Current().time().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
    return Runtime::Current().time().fixedDeltaTime;
}
// Zero switches fixed steps off, as RunFixedSteps returns early for it.
void Time::SetFixedDeltaTime(float seconds) {
    Runtime::Current().time().fixedDeltaTime = std::max(0.0f, seconds);
}
uint64_t Time::frameCount() {
    return Runtime::Current().time().frameCount;
}

}  // namespace engine
