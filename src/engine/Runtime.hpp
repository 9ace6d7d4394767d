// The runtime: one scene, time, routines, input and the frame loop that drives them.
//
// Exactly one Runtime is current at a time (the program's, or a test's); game code reaches it through
// Runtime::Current() and the static helpers (Time, Destroy, ...).
//
// Tick(seconds) runs one frame, in this order:
//   1. frame-start hooks (platform events: input, focus, pause and resume, quit; web polling)
//   2. pending Starts, then fixed steps: FixedUpdate, then each fixed stepper (physics worlds step and
//      deliver their contacts and triggers after the step)
//   3. pending Starts, Update
//   4. routines waiting for time, a condition or the next frame
//   5. LateUpdate
//   6. render hooks
//   7. routines waiting for the end of the frame
//   8. deferred destroys
// Nothing thrown by game code crosses Tick: hooks and routines are guarded and log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.hpp"
#include "engine/Object.hpp"
#include "engine/RoutineScheduler.hpp"
#include "engine/Scene.hpp"
#include "engine/Time.hpp"

namespace engine {

// A physics world (or anything else) stepped at the fixed rate.
class IFixedStepper {
public:
    virtual ~IFixedStepper() = default;
    virtual void FixedStep(float dt) = 0;
};

// Where the frame loop is inside Tick: what a recording notes about the moment a game started.
enum class FramePhase { Idle, FrameStart, FixedSteps, Update, Routines, LateUpdate, Render, EndOfFrame };

// World settings the physics worlds read at every step.
struct PhysicsSettings {
    Vector3 gravity3D{0, -9.81f, 0};
    Vector2 gravity2D{0, -9.81f};
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    Scene& scene() { return m_scene; }
    TimeState& time() { return m_time; }
    RoutineScheduler& routines() { return m_routines; }
    InputState& input() { return m_input; }
    ScreenState& screen() { return m_screen; }
    PhysicsSettings& physics() { return m_physics; }

    // One frame of `realSeconds` (clamped to maximumDeltaTime).
    void Tick(double realSeconds);
    FramePhase phase() const { return m_phase; }
    // Scaled time gathered towards the next fixed step; a replay sets it back to the recorded value.
    double fixedAccumulator() const { return m_fixedAccumulator; }
    void SetFixedAccumulator(double seconds) { m_fixedAccumulator = seconds; }

    using Hook = std::function<void()>;
    void AddFrameStartHook(Hook hook) { m_frameStartHooks.push_back(std::move(hook)); }
    void AddRenderHook(Hook hook) { m_renderHooks.push_back(std::move(hook)); }
    void AddFixedStepper(IFixedStepper* stepper);
    void RemoveFixedStepper(IFixedStepper* stepper);

    // Application state, sent to every component of every active object.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    bool applicationPaused() const { return m_paused; }
    // Sends OnApplicationQuit once, then destroys the scene.
    void Shutdown();

    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }

    int targetFrameRate = 60;
    bool keepScreenOn = false;

    // Deferred destruction (engine internals; game code calls engine::Destroy).
    void ScheduleDestroy(Object* target, bool isComponent, float delay);

private:
    void RunFixedSteps();
    void RunPendingStarts();
    void FlushDestroys();
    void RunHooks(std::vector<Hook>& hooks, const char* what);
    std::vector<Ref<Component>> ActiveComponents() const;

    Scene m_scene;
    TimeState m_time;
    RoutineScheduler m_routines{*this};
    InputState m_input;
    ScreenState m_screen;
    PhysicsSettings m_physics;
    double m_fixedAccumulator = 0;
    FramePhase m_phase = FramePhase::Idle;
    std::vector<Hook> m_frameStartHooks;
    std::vector<Hook> m_renderHooks;
    std::vector<IFixedStepper*> m_steppers;
    struct PendingDestroy {
        Object* target;
        std::shared_ptr<LifeBlock> life;
        bool isComponent;
        double at;
    };
    std::vector<PendingDestroy> m_destroys;
    bool m_paused = false;
    bool m_quitRequested = false;
    bool m_shutDown = false;
    Runtime* m_previous = nullptr;
};

}  // namespace engine
