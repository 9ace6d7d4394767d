/*
 * Tests coroutines that belong to a component and are resumed by the Runtime's ticks. StartRoutine
 * runs the body at once up to its first wait, and later ticks carry it on when that wait is over.
 * The routines report through logs and counters passed by reference, so those variables have to
 * outlive them. Other tests cover the ways a routine ends: its handle, its object, an exception,
 * or StopAllRoutines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"

using namespace engine;

namespace {

struct Host : Component {};

struct RoutineFixture : ::testing::Test {
    // Members are initialised in this order: the Runtime has to exist before GameObject::Create,
    // and go before the host is added to it.
    Runtime runtime;
    GameObject* go = GameObject::Create("host");
    Host* host = go->AddComponent<Host>();
    std::vector<std::string> log;

    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) runtime.Tick(dt);
    }
};

Routine Waits(std::vector<std::string>& log, float game, float real) {
    log.push_back("begin");
    co_await WaitForSeconds{game};
    log.push_back("game");
    co_await WaitForSecondsRealtime{real};
    log.push_back("real");
}

TEST_F(RoutineFixture, GameWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    runtime.time().timeScale = 0.5f;
    host->StartRoutine(Waits(log, 0.3f, 0.3f));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
    Frames(5);                                            // 0.25 s of game time
    EXPECT_EQ(log.size(), 1u);
    // At half scale each tick gives 0.05 s of game time, so the sixth one completes 0.3 s. The
    // real wait starts in that frame and needs three more ticks of 0.1 s.
    Frames(1);  // 0.30 s of game time
    EXPECT_EQ(log.back(), "game");
    Frames(2);  // 0.2 s of real time since the real wait began
    EXPECT_EQ(log.size(), 2u);
    Frames(1);
    EXPECT_EQ(log.back(), "real");
}

TEST_F(RoutineFixture, ZeroTimeScaleHoldsGameWaitsButNotRealOnes) {
    runtime.time().timeScale = 0;
    host->StartRoutine(Waits(log, 0.1f, 0.0f));
    // Five seconds of real time pass, but the first wait counts game time and the routine stays
    // there.
    Frames(50);
    EXPECT_EQ(log.size(), 1u);
    runtime.time().timeScale = 1;
    // One frame covers the 0.1 s game wait, and the second leaves room for the zero-length real
    // wait to end.
    Frames(2);
    EXPECT_EQ(log.back(), "real");
}

Routine UntilFlag(std::vector<std::string>& log, const bool& flag) {
    // The predicate holds a reference, so it sees the test change the flag between frames.
    co_await WaitUntil{[&flag] { return flag; }};
    log.push_back("until");
    co_await NextFrame{};
    log.push_back("next");
}

TEST_F(RoutineFixture, WaitUntilChecksOncePerFrameAndNextFrameWaitsOneFrame) {
    bool flag = false;
    host->StartRoutine(UntilFlag(log, flag));
    Frames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until"}));
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until", "next"}));
}

struct Order : Component {
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
    void LateUpdate() override { log->push_back("late"); }
};

Routine EndOfFrameTwice(std::vector<std::string>& log) {
    co_await EndOfFrame{};
    log.push_back("end1");
    co_await EndOfFrame{};
    log.push_back("end2");
}

TEST_F(RoutineFixture, EndOfFrameResumesAfterLateUpdateAndRenderOfTheSameFrame) {
    go->AddComponent<Order>()->log = &log;
    runtime.AddRenderHook([this] { log.push_back("render"); });
    host->StartRoutine(EndOfFrameTwice(log));
    Frames(1);
    // The routine was started before the frame, yet it resumes last. Its second EndOfFrame has to
    // wait for the next frame instead of passing in the same one.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late", "render", "end1"}));
    log.clear();
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "late", "render", "end2"}));
}

Routine Forever(int& ticks) {
    for (;;) {
        // Counting comes before the wait, so the count is 1 right after the start and n + 1 after
        // n frames.
        ++ticks;
        co_await NextFrame{};
    }
}

TEST_F(RoutineFixture, AHandleStopsItsRoutineOnly) {
    int a = 0, b = 0;
    RoutineHandle ha = host->StartRoutine(Forever(a));
    host->StartRoutine(Forever(b));
    Frames(2);
    EXPECT_TRUE(ha.IsRunning());
    ha.Stop();
    EXPECT_FALSE(ha.IsRunning());
    Frames(3);
    // a counted once at the start and twice in two frames. b went on for three more frames and
    // reached 6.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 6);
}

// Its destructor raises a flag, which shows when the coroutine frame holding it has been freed.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

Routine HoldsGuard(bool& destroyed, int& ticks) {
    // The loop below has no exit, so the guard is destroyed only when the suspended frame itself
    // is.
    Guard g{&destroyed};
    for (;;) {
        ++ticks;
        // 0.05 s is shorter than the 0.1 s test frame, so a routine that is still running would
        // show up in ticks on the next frame.
        co_await WaitForSeconds{0.05f};
    }
}

TEST_F(RoutineFixture, DeactivatingOrDestroyingTheObjectStopsItsRoutinesAndFreesTheirFrames) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> act;
    };
    const std::vector<Case> cases = {
        {"deactivate self", [](GameObject* o) { o->SetActive(false); }},
        {"deactivate parent", [](GameObject* o) { o->transform().parent()->gameObject().SetActive(false); }},
        {"destroy (deferred)", [](GameObject* o) { Destroy(o); }},
        {"destroy immediate", [](GameObject* o) { DestroyImmediate(o); }},
    };
    for (auto& c : cases) {
        GameObject* parent = GameObject::Create("parent");
        GameObject* child = GameObject::Create("child", &parent->transform());
        auto* comp = child->AddComponent<Host>();
        bool destroyed = false;
        int ticks = 0;
        RoutineHandle h = comp->StartRoutine(HoldsGuard(destroyed, ticks));
        Frames(2);
        c.act(child);
        // Deferred destruction happens during this frame, so the count is taken after it and must
        // not move from then on.
        Frames(1);
        const int after = ticks;
        Frames(3);
        EXPECT_EQ(ticks, after) << c.what;
        EXPECT_TRUE(destroyed) << c.what;
        EXPECT_FALSE(h.IsRunning()) << c.what;
        // The parent outlives all four actions and is removed here, so that each case starts with
        // a fresh pair.
        DestroyImmediate(parent);
    }
}

TEST_F(RoutineFixture, DisablingTheComponentKeepsItsRoutinesRunning) {
    int ticks = 0;
    host->StartRoutine(Forever(ticks));
    host->SetEnabled(false);
    Frames(2);
    // One count at the start and one for each of two frames: disabling a component, unlike
    // deactivating its object, does not stop its routines.
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineFixture, AnInactiveObjectCannotStartARoutine) {
    go->SetActive(false);
    int ticks = 0;
    RoutineHandle h = host->StartRoutine(Forever(ticks));
    EXPECT_FALSE(h.IsRunning());
    // Zero shows that not even the part before the first wait ran.
    EXPECT_EQ(ticks, 0);
}

Routine StopsItself(RoutineHandle& self, int& ticks) {
    ++ticks;
    // The first part runs inside StartRoutine, before its result is assigned to self. This wait
    // lets the handle be set before it is used below.
    co_await NextFrame{};
    ++ticks;
    // The body is still executing when it stops itself. It leaves at the next co_await and is not
    // resumed from there.
    self.Stop();
    co_await NextFrame{};
    ++ticks;  // never reached
}

TEST_F(RoutineFixture, ARoutineMayStopItself) {
    RoutineHandle self;
    int ticks = 0;
    self = host->StartRoutine(StopsItself(self, ticks));
    Frames(4);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(runtime.routines().RunningCount(), 0u);
}

Routine Child(std::vector<std::string>& log) {
    co_await WaitForSeconds{0.2f};
    log.push_back("child done");
}

Routine Parent(Component* host, std::vector<std::string>& log) {
    // The child starts inside the parent's own start, so its 0.2 s begin to count at once.
    co_await host->StartRoutine(Child(log));
    log.push_back("parent resumed");
}

TEST_F(RoutineFixture, AwaitingAHandleWaitsUntilThatRoutineEnds) {
    host->StartRoutine(Parent(host, log));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child done"}));
    // The child ends in the second frame, and the parent notices one frame later.
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child done", "parent resumed"}));
}

Routine Throws(int& ticks) {
    ++ticks;
    co_await NextFrame{};
    // The throw comes after a wait, so it happens inside Tick, which must contain it and go on to
    // the other routine.
    throw std::runtime_error("boom");
}

TEST_F(RoutineFixture, AnExceptionEndsOnlyThatRoutine) {
    int thrower = 0, other = 0;
    host->StartRoutine(Throws(thrower));
    host->StartRoutine(Forever(other));
    EXPECT_NO_THROW(Frames(3));
    EXPECT_EQ(other, 4);
    EXPECT_EQ(runtime.routines().RunningCount(), 1u);
}

}  // namespace

namespace {

Routine WaitsOnHeavyPredicate(engine::Component* host, int& checks) {
    // A capture too big for std::function's small buffer, so its storage is on the heap.
    std::string big(256, 'x');
    // Named, because its predicate owns memory (see the note on WaitUntil).
    auto until = WaitUntil{[big, &checks] {
        ++checks;
        // big holds 256 characters, so this is false at every check and the wait lasts until the
        // routine is stopped.
        return big.empty();
    }};
    co_await until;
}

Routine WaitsOnChildHandle(engine::Component* host, int& checks) {
    co_await host->StartRoutine(WaitsOnHeavyPredicate(host, checks));
}

TEST_F(RoutineFixture, StoppingARoutineWhileItWaitsFreesItsWaitExactlyOnce) {
    // A temporary awaitable must survive its frame being destroyed mid-wait (sanitizers watch this).
    int checks = 0;
    RoutineHandle a = host->StartRoutine(WaitsOnHeavyPredicate(host, checks));
    // b waits on the handle of a child that waits on the predicate, which puts both kinds of wait
    // in progress when the stops come.
    RoutineHandle b = host->StartRoutine(WaitsOnChildHandle(host, checks));
    Frames(3);
    EXPECT_GT(checks, 0);
    a.Stop();
    b.Stop();
    Frames(1);
    // b's child is a routine in its own right, so this call ends whatever the two handles left
    // running.
    host->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(runtime.routines().RunningCount(), 0u);
    // A handle from a routine that has ended never reaches a newer one.
    RoutineHandle c = host->StartRoutine(WaitsOnHeavyPredicate(host, checks));
    // The old handle has to stay false even though a newer routine is running on the same host.
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(c.IsRunning());
    go->SetActive(false);
    EXPECT_FALSE(c.IsRunning());
}

}  // namespace
