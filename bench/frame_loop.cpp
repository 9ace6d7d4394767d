// Frame loop cost: 1,000 objects of three updating components each, and 100 routines waiting.
#include <benchmark/benchmark.h>

#include "engine/Runtime.hpp"

namespace {

struct Spinner : engine::Component {
    float angle = 0;
    // Scaled by the frame's delta, so a delta of 1/60 s adds 1.5.
    void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
};
struct Mover : engine::Component {
    void Update() override { transform().localPosition.x += 0.001f; }
};
struct Follower : engine::Component {
    float lag = 0;
    // Reads the x that Mover advances on the same object.
    void LateUpdate() override { lag = transform().localPosition.x * 0.5f; }
};
// Empty because it only gives the routines a component to run on.
struct Host : engine::Component {};

engine::Routine Waiter(int i) {
    for (;;) {
        // Odd indices sleep for staggered times, 0.51 s for 1 up to 1.49 s for 99, so they don't
        // all wake together; the 50 even ones wait just a frame at a time.
        if (i % 2)
            co_await engine::WaitForSeconds{0.5f + static_cast<float>(i) * 0.01f};
        else
            co_await engine::NextFrame{};
    }
}

void BM_FrameLoop(benchmark::State& state) {
    engine::Runtime rt;
    for (int i = 0; i < 1000; ++i) {
        auto* go = engine::GameObject::Create("object");
        go->AddComponent<Spinner>();
        go->AddComponent<Mover>();
        go->AddComponent<Follower>();
    }
    auto* host = engine::GameObject::Create("routines")->AddComponent<Host>();
    for (int i = 0; i < 100; ++i) host->StartRoutine(Waiter(i));
    // Kept outside the timed loop so first-frame work stays out of the figure.
    rt.Tick(1.0 / 60.0);  // Starts
    for (auto _ : state) rt.Tick(1.0 / 60.0);
    state.counters["objects"] = 1000;
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

// Ticks a runtime given no objects or routines, a baseline for BM_FrameLoop.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Runtime rt;
    for (auto _ : state) rt.Tick(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
