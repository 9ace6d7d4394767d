/*
 * Drives a Runtime by hand with Tick and checks what one frame does, in which order and with how
 * much time. Components, a fixed stepper, hooks and a routine append words to a log owned by the
 * test, and the order of those words is the result. Time tests count the recorded physics steps
 * instead. A Runtime is made before any GameObject, since Create is given no runtime and relies on
 * the current one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"

using namespace engine;

namespace {

struct Phases : Component {
    std::vector<std::string>* log;
    explicit Phases(std::vector<std::string>* l) : log(l) {}
    void FixedUpdate() override { log->push_back("fixed"); }
    void Update() override { log->push_back("update"); }
    void LateUpdate() override { log->push_back("late"); }
};

// Keeps each dt it is given, so the number of physics steps is the size of steps. The log pointer
// has no default and must be set before the first tick.
struct Stepper : IFixedStepper {
    std::vector<std::string>* log;
    std::vector<float> steps;
    void FixedStep(float dt) override {
        log->push_back("physics");
        steps.push_back(dt);
    }
};

Routine Waiter(std::vector<std::string>& log) {
    for (;;) {
        // Waiting comes before logging, so starting the routine writes nothing and its first word
        // falls inside Tick.
        co_await NextFrame{};
        log.push_back("routine");
    }
}

TEST(FrameLoop, RunsThePhasesInTheDocumentedOrder) {
    Runtime rt;
    std::vector<std::string> log;
    Stepper stepper;
    stepper.log = &log;
    rt.AddFixedStepper(&stepper);
    rt.AddFrameStartHook([&] { log.push_back("events"); });
    rt.AddRenderHook([&] { log.push_back("render"); });
    GameObject* go = GameObject::Create("a");
    auto* p = go->AddComponent<Phases>(&log);
    p->StartRoutine(Waiter(log));
    // 0.02 s is exactly one fixed step, so each phase shows up once. The routine resumes between
    // Update and LateUpdate.
    rt.Tick(0.02);
    EXPECT_EQ(
        log, (std::vector<std::string>{"events", "fixed", "physics", "update", "routine", "late", "render"}));
}

TEST(FrameLoop, FixedStepsFollowScaledTimeAndLongFramesAreClamped) {
    struct Case {
        double frame;
        float scale;
        int expectedSteps;
        float expectedDelta;
    };
    // Only whole steps run: a third of a second holds 16.67 steps and gives 16, and 0.05 s holds
    // 2.5 and gives 2.
    const Case cases[] = {
        {0.1, 1.0f, 5, 0.1f},          // five 0.02 s steps
        {1.0, 1.0f, 16, 1.0f / 3.0f},  // clamped to a third of a second
        {0.1, 0.5f, 2, 0.05f},         // half speed: 0.05 s of game time
        {0.1, 0.0f, 0, 0.0f},          // paused game time: no physics
    };
    for (const auto& c : cases) {
        Runtime rt;
        std::vector<std::string> log;
        Stepper s;
        s.log = &log;
        rt.AddFixedStepper(&s);
        rt.time().timeScale = c.scale;
        rt.Tick(c.frame);
        EXPECT_EQ(static_cast<int>(s.steps.size()), c.expectedSteps) << c.frame << " x" << c.scale;
        EXPECT_NEAR(rt.time().deltaTime, c.expectedDelta, 1e-5);
        // Unscaled time ignores timeScale but is clamped as well: the 1.0 s frame reports 0.333,
        // and the paused one still reports 0.1.
        EXPECT_NEAR(rt.time().unscaledDeltaTime, std::min(c.frame, 1.0 / 3.0), 1e-5);
    }
}

TEST(FrameLoop, AccumulatesFractionalFixedTimeAcrossFrames) {
    Runtime rt;
    std::vector<std::string> log;
    Stepper s;
    s.log = &log;
    rt.AddFixedStepper(&s);
    // A frame of 0.0167 s is shorter than a step, so without carrying the remainder over no step
    // would run at all. One second should give 50, with one step of slack for rounding.
    for (int i = 0; i < 60; ++i) rt.Tick(1.0 / 60.0);
    EXPECT_NEAR(static_cast<double>(s.steps.size()), 50.0, 1.0);
}

TEST(FrameLoop, StartRunsOnceBeforeTheFirstUpdateEvenForComponentsAddedMidFrame) {
    struct Counter : Component {
        int starts = 0, updates = 0;
        // Start overwrites -1 with the number of updates seen so far, so 0 proves that it ran, and
        // ran before Update.
        int updatesAtStart = -1;
        void Start() override {
            ++starts;
            updatesAtStart = updates;
        }
        void Update() override { ++updates; }
    };
    struct Spawner : Component {
        Counter* spawned = nullptr;
        void Update() override {
            // The new component joins while the update walk is under way. The null test keeps it
            // to one spawn.
            if (!spawned) spawned = gameObject().AddComponent<Counter>();
        }
    };
    Runtime rt;
    auto* spawner = GameObject::Create("s")->AddComponent<Spawner>();
    rt.Tick(0.016);
    ASSERT_NE(spawner->spawned, nullptr);
    rt.Tick(0.016);
    rt.Tick(0.016);
    EXPECT_EQ(spawner->spawned->starts, 1);
    EXPECT_EQ(spawner->spawned->updatesAtStart, 0);
    // Three ticks give two updates, because the component is not updated in the frame that added
    // it.
    EXPECT_EQ(spawner->spawned->updates, 2);
}

TEST(FrameLoop, AThrowingComponentDoesNotStopTheFrame) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("bad"); }
    };
    Runtime rt;
    std::vector<std::string> log;
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("p")->AddComponent<Phases>(&log);
    EXPECT_NO_THROW(rt.Tick(0.02));
    // The thrower was added first, yet the other component must still get as far as LateUpdate in
    // that tick.
    EXPECT_NE(std::find(log.begin(), log.end(), "late"), log.end());
}

TEST(FrameLoop, PauseAndQuitReachEveryActiveComponentOnce) {
    struct App : Component {
        std::vector<std::string>* log;
        explicit App(std::vector<std::string>* l) : log(l) {}
        void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
        void OnApplicationQuit() override { log->push_back("quit"); }
    };
    // The log sits outside the block because "quit" is written while the Runtime is being
    // destroyed at the end of it.
    std::vector<std::string> log;
    {
        Runtime rt;
        GameObject::Create("a")->AddComponent<App>(&log);
        GameObject* off = GameObject::Create("b");
        off->AddComponent<App>(&log);
        off->SetActive(false);
        rt.SetApplicationPaused(true);
        // Repeating the same pause state must send nothing, and the inactive object must add no
        // words of its own.
        rt.SetApplicationPaused(true);
        rt.SetApplicationPaused(false);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "quit"}));
}

}  // namespace
