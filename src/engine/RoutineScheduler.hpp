// Keeps the running routines and resumes them at their frame phase (see routine.hpp for the rules).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Routine.hpp"

namespace engine {

class Runtime;
class Component;
struct LifeBlock;

// The promise inside the frame holds a raw pointer to this record, so the record must outlive the
// frame.
struct RoutineState {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<LifeBlock> ownerLife;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    std::function<bool()> predicate;
    uint64_t suspendedFrame = 0;
    // Number of the last pass in which it was resumed; when equal to m_pass, it is not resumed
    // again in that pass.
    uint64_t lastPass = 0;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Runtime& runtime) : m_runtime(runtime) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void Stop(uint64_t id);
    bool IsRunning(uint64_t id) const;
    void StopAllFor(const Component* owner);
    void StopAll();

    // Frame phases.
    void ResumeWaiting();     // time, real time, until, next frame
    void ResumeEndOfFrame();  // end of frame

    size_t RunningCount() const;

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Release(RoutineState& state);
    bool Due(const RoutineState& s) const;
    void Compact();

    Runtime& m_runtime;
    std::vector<std::shared_ptr<RoutineState>> m_states;
    // Weak, so that this index alone does not keep a state alive; m_states holds the lasting
    // reference.
    std::unordered_map<uint64_t, std::weak_ptr<RoutineState>> m_byId;
    uint64_t m_pass = 0;
    // Above zero while a pass goes through m_states by index; Release then leaves compaction to
    // the end of the pass.
    int m_walking = 0;
    bool m_holes = false;
};

}  // namespace engine
