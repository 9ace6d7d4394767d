// Whole games as the headless autoplay plays them: the real start scene, start-up, then the bot
// until the game is over (no rendering, a fixed 1/60 s frame). The games are seeded as the bot's
// seed, so every run plays the same three games and two runs compare. Counters: simulated frames per
// second of wall time and game seconds per game. Then one frame with a full box: the bot plays until
// the pile's top is near the danger line and keeps playing; each iteration is one Runtime::Tick of
// such a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/support/TestServices.hpp"
#include "FullBox.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "engine/Template.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageLinks.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Game {
    testbed::Services services;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
    AutoPlay* bot = nullptr;  // plays while set

    bool Start() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        StageLinks::Reset();
        engine::TemplateLibrary::Get().ClearCache();
        // What the platform driver does first in a frame, then the bot's touch.
        rt->AddFrameStartHook([this] {
            rt->input().BeginFrame();
            if (bot) bot->OnFrameStart(*rt);
        });
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", rt->scene(), &error)) return false;
        GameManager::OnGameStart();
        for (int i = 0; i < 60 * 60 && !GameManager::Instance()->StartupFinished(); ++i) rt->Tick(kFrame);
        return GameManager::Instance()->StartupFinished();
    }
};

void BM_AutoplayGame(benchmark::State& state) {
    int64_t frames = 0;
    double gameSeconds = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        if (!game->Start()) {
            state.SkipWithError("start-up did not finish");
            return;
        }
        AutoPlay::Options o;
        o.seed = seed++;
        GameManager::Instance()->SetGameSeeds(o.seed);
        AutoPlay bot(o);
        game->bot = &bot;
        state.ResumeTiming();
        while (!bot.Finished()) game->rt->Tick(kFrame);
        state.PauseTiming();
        frames += bot.Games()[0].frames;
        gameSeconds += bot.Games()[0].gameSeconds;
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoplayGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a game in play with a full box while the bot goes on dropping (fruits in motion),
// timed alone; the frames before the box is full, and new games, are not counted.
void BM_FullBoxFrame(benchmark::State& state) {
    std::unique_ptr<Game> game;
    std::unique_ptr<AutoPlay> bot;
    uint32_t seed = 1;
    double fruits = 0;
    for (auto _ : state) {
        if (!bench::PlayUntilFullBox(
                game, bot, seed, kFrame, [] { return std::make_unique<Game>(); }, [](Game&) {})) {
            state.SkipWithError("start-up did not finish");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        game->rt->Tick(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (auto* drop = StageController_Drop::Instance())
            fruits += static_cast<double>(drop->DropList().size());
    }
    state.counters["fruits"] = benchmark::Counter(fruits, benchmark::Counter::kAvgIterations);
    game.reset();
}
BENCHMARK(BM_FullBoxFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
